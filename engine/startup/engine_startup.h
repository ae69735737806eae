// Bringing the engine up and releasing it: the steps every front end (program, zvcli,
// tests) takes once per process.
#pragma once

// Operating system facts and the data directory, the address book with the system's own
// addresses (a damaged address book is reported as a warning and left out), the rule
// tree's shared leaves; then the engine is ready. PS_SUCCESS.
int PsInitialize();
// Releases the engine's lists when the process ends.
void PsFinalize();

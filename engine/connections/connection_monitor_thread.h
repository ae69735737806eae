// The connection monitor thread: waits for connection packets on the driver's main device,
// reads them, and turns each chained record of a read into a packet for the listeners.
#pragma once

#include <cstddef>

#include "sdk/zvsdk.h"

// Runs until the stop descriptor becomes readable or waiting fails.
void ConnectionMonitorProc(int stopDescriptor);

// Makes a packet of every record chained in a read buffer, in buffer order, and delivers
// it. The walk ends at a next-record offset of 0, or one that does not lie after the
// current record inside the bytes read. Returns the count of packets delivered.
size_t DeliverConnectionRecords(const BYTE* buffer, size_t bytesRead);

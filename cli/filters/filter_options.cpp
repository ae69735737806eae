/*
 * Takes the -Y and -f options out of the command line and compiles them once the engine runs. It
 * then judges packets in a set order: each packet read is located, meaning numbered and, when
 * asked, given a stream index, before the display filter is matched against that place.
 */
#include "cli/filters/filter_options.h"

#include <algorithm>
#include <cstdio>

#include "cli/exit_codes.h"
#include "engine/filter/display_filter.h"

namespace {

// Takes "NAME VALUE" out of the arguments; false when the value is missing or the option
// appears again.
bool TakeOption(Arguments& arguments, const char* name, std::string* value, bool* present) {
  auto option = std::find(arguments.begin(), arguments.end(), name);
  if (option == arguments.end()) return true;
  if (option + 1 == arguments.end()) return false;
  *value = option[1];
  *present = true;
  arguments.erase(option, option + 2);
  // Each option may be given only once: after "-f EXPR" is removed, a second "-f" still in the
  // arguments makes Take return false.
  return std::find(arguments.begin(), arguments.end(), name) == arguments.end();
}

}  // namespace

bool FilterOptions::Take(Arguments& arguments, bool displayFilter) {
  if (displayFilter && !TakeOption(arguments, "-Y", &displayText_, &hasDisplay_)) return false;
  return TakeOption(arguments, "-f", &captureText_, &hasCapture_);
}

int FilterOptions::Compile() {
  if (hasCapture_) {
    std::string message;
    if (BpfFilter::Compile(captureText_, &capture_, &message) != PS_SUCCESS) {
      std::fprintf(stderr, "zvcli: invalid capture filter '%s': %s\n", captureText_.c_str(), message.c_str());
      return kExitUsage;
    }
  }
  if (hasDisplay_) {
    FilterError error;
    if (CompileDisplayFilter(displayText_, &display_, &error) != PS_SUCCESS) {
      std::fprintf(stderr, "zvcli: invalid display filter '%s': %s\n", displayText_.c_str(),
                   FilterErrorText(error).c_str());
      return kExitUsage;
    }
    // Streams are numbered if NumberStreams asked for it or if the compiled display filter needs
    // streams.
    numbersStreams_ = numbersStreams_ || display_->needsStreams;
  }
  return kExitOk;
}

void FilterOptions::Locate(const ZV_CATPURE_DATA_PACKET* packet, uint64_t number) {
  place_ = PacketPlace(number, numbersStreams_ ? streams_.Add(packet) : std::nullopt);
}

bool FilterOptions::Displays(ZV_CATPURE_DATA_PACKET* packet, uint64_t number) {
  Locate(packet, number);
  // The packet is located even when no display filter is set, so stream numbers and Place stay in
  // step for every packet.
  return display_ == nullptr || matcher_.Matches(*display_, packet, place_);
}

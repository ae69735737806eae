#include "profiles/ip_addr_add_form.h"

namespace {

constexpr int kLargestProtocolNumber = 255;

// "%s(%d)" with the decoder's keyword for the number, or "%d" when it has none.
QString ProtocolText(WORD type) {
  std::string name;
  if (type > kLargestProtocolNumber || !GetIpProtocolName(static_cast<BYTE>(type), name)) {
    return QString::asprintf("%d", type);
  }
  return QString::asprintf("%s(%d)", name.c_str(), type);
}

const AddressFilterKind kIpFilterKind = {
    ZV_ADDRESS_IP, "TIPAddrAddForm", "Add IP Address", "Address Selected is not IP address!", "Protocol Type:",
    false, GetIpProtocolTable, "%s(%d)", ProtocolText, "Protocol Type", 0, kLargestProtocolNumber,
};

}  // namespace

TIPAddrAddForm::TIPAddrAddForm(QWidget* parent) : AddressFilterForm(kIpFilterKind, parent) {}

#include "profiles/mac_addr_add_form.h"

namespace {

// "%s(0x%04X)" with the decoder's name for the type, or "0x%04X" when it has none.
QString EthertypeText(WORD type) {
  std::string name;
  if (!GetEthertypeName(type, name)) return QString::asprintf("0x%04X", type);
  return QString::asprintf("%s(0x%04X)", name.c_str(), type);
}

const AddressFilterKind kMacFilterKind = {
    ZV_ADDRESS_MAC, "TMacAddrAddForm", "Add Mac Address", "Address Selected is not MAC address!", "Ether Type:",
    true, GetEthertypeTable, "%s(0x%04X)", EthertypeText, nullptr, 0, 0,
};

}  // namespace

TMacAddrAddForm::TMacAddrAddForm(QWidget* parent) : AddressFilterForm(kMacFilterKind, parent) {}

#include "options/mac_addr_add_form.h"

#include "options/filter_entry_text.h"

namespace {

const AddressFilterKind kMacFilterKind = {
    ZV_ADDRESS_MAC, "TMacAddrAddForm", "Add Mac Address", "Address Selected is not MAC address!", "Ether Type:",
    true, GetEthertypeTable, "%s(0x%04X)", ZV_FILTER_FAMILY_ETHERNET, nullptr, 0, 0,
};

}  // namespace

TMacAddrAddForm::TMacAddrAddForm(QWidget* parent) : AddressFilterForm(kMacFilterKind, parent) {}

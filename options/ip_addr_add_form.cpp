#include "options/ip_addr_add_form.h"

#include "options/filter_entry_text.h"

namespace {

constexpr int kLargestProtocolNumber = 255;

const AddressFilterKind kIpFilterKind = {
    ZV_ADDRESS_IP, "TIPAddrAddForm", "Add IP Address", "Address Selected is not IP address!", "Protocol Type:",
    false, GetIpProtocolTable, "%s(%d)", ZV_FILTER_FAMILY_IP, "Protocol Type", 0, kLargestProtocolNumber,
};

}  // namespace

TIPAddrAddForm::TIPAddrAddForm(QWidget* parent) : AddressFilterForm(kIpFilterKind, parent) {}

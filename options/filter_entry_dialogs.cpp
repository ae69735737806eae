/*
 * Runs the MAC or IP address filter entry dialog on a caller's entry, filling the dialog from the
 * entry first when modifying.
 */
#include "options/filter_entry_dialogs.h"

#include "options/ip_addr_add_form.h"
#include "options/mac_addr_add_form.h"

namespace {

bool EditFilterEntry(AddressFilterForm& dialog, ZV_ETHERNET_FILTER* entry, bool modify) {
  if (modify) dialog.SetFilter(*entry);
  // On cancel *entry is left unchanged and false is returned; on OK the whole entry is overwritten
  // with the dialog's result.
  if (dialog.exec() != QDialog::Accepted) return false;
  *entry = dialog.Filter();
  return true;
}

}  // namespace

bool EditEthernetFilterEntry(QWidget* parent, ZV_ETHERNET_FILTER* entry, bool modify) {
  TMacAddrAddForm dialog(parent);
  return EditFilterEntry(dialog, entry, modify);
}

bool EditIpFilterEntry(QWidget* parent, ZV_IP_FILTER* entry, bool modify) {
  TIPAddrAddForm dialog(parent);
  return EditFilterEntry(dialog, entry, modify);
}

/*
 * Turns address book entries into the texts the address dialogs show, such as a picked station
 * read as "name(address)".
 */
#include "options/address_texts.h"

#include "engine/addressbook/address_book.h"

QString AddressTypeText(DWORD addressType) {
  if (addressType == ZV_ADDRESS_MAC) return "Ethernet";
  if (addressType == ZV_ADDRESS_IP) return "IP";
  return QString();
}

QString AddressText(const ZV_NETWORK_ADDRESS& entry) { return QString::fromStdString(FormatAddress(entry)); }

QString StationText(const ZV_NETWORK_ADDRESS& entry) {
  // The name is read through FieldText, so a name filling its whole field without a NUL still ends
  // inside it.
  return QString("%1(%2)").arg(FieldText(entry.Name), AddressText(entry));
}

// "Add Mac Address": an entry of the Ethernet address filter table (hardware address
// stations, EtherTypes from the Ethernet decoder).
#pragma once

#include "options/address_filter_form.h"

class TMacAddrAddForm : public AddressFilterForm {
  Q_OBJECT

 public:
  explicit TMacAddrAddForm(QWidget* parent = nullptr);
};

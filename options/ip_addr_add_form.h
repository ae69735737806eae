// "Add IP Address": an entry of the IP address filter table (IP address stations, IP
// protocol numbers from the IP decoder).
#pragma once

#include "options/address_filter_form.h"

class TIPAddrAddForm : public AddressFilterForm {
  Q_OBJECT

 public:
  explicit TIPAddrAddForm(QWidget* parent = nullptr);
};

// The IP address field: a line edit that takes only IPv4 addresses in dotted form. Like
// the address controls users know, it never holds a value that is not an address: a field
// not yet typed counts as 0, so a partly typed "10.1" reads as 10.1.0.0.
#pragma once

#include <QLineEdit>
#include <array>
#include <cstdint>

class Ipv4AddressEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Starts at 0.0.0.0.
  explicit Ipv4AddressEdit(QWidget* parent = nullptr);

  // The four octets, first octet first.
  std::array<uint8_t, 4> Address() const;
  void SetAddress(const uint8_t* octets);
};

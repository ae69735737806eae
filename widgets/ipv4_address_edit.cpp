/*
 * Restricts a line edit to dotted IPv4 text that may be incomplete, and converts between that text
 * and four octets.
 */
#include "widgets/ipv4_address_edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace {

constexpr const char* kOctet = "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";

QRegularExpression AddressPattern() {
  QString octet = kOctet;
  // Every octet may be empty, so partly typed text such as "10." or "" still matches and stays
  // editable.
  return QRegularExpression(QString("^%1?(\\.%1?){0,3}$").arg(octet));
}

}  // namespace

Ipv4AddressEdit::Ipv4AddressEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new QRegularExpressionValidator(AddressPattern(), this));
  setText("0.0.0.0");
}

std::array<uint8_t, 4> Ipv4AddressEdit::Address() const {
  std::array<uint8_t, 4> octets{};
  const QStringList fields = text().split('.');
  for (int i = 0; i < fields.size() && i < 4; ++i) {
    bool ok = false;
    // An empty field fails toInt and stays 0, so "10..2" reads as 10.0.2.0.
    int value = fields[i].toInt(&ok);
    if (ok && value >= 0 && value <= 255) octets[i] = static_cast<uint8_t>(value);
  }
  return octets;
}

void Ipv4AddressEdit::SetAddress(const uint8_t* octets) {
  setText(QString::asprintf("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]));
}

/*
 * Builds the modal About dialog as one vertical column: a bold product name followed by the
 * version, a word-wrapped description that ends in the home page link, and an OK button that
 * accepts the dialog.
 */
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/help_links.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("TAboutBox");
  setWindowTitle("About");
  setModal(true);

  auto* title = new QLabel(QString("<b>Zelvoran</b> %1").arg(ZV_VERSION), this);
  title->setObjectName("ProductName");
  auto* text = new QLabel(
      "Network capture and protocol analysis workstation.<br>"
      "Captures the frames of this computer's Ethernet adapters, decodes them layer by layer "
      "and shows them with statistics and charts.<br><br>"
      + QString("<a href=\"%1\">%1</a>").arg(kHomePage),
      this);
  text->setObjectName("Comments");
  text->setWordWrap(true);
  // With external links on, clicking the home page link opens it through the desktop's URL handler
  // rather than only emitting linkActivated.
  text->setOpenExternalLinks(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  // OK is the only button, so accepting is the only way the button box closes the dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(text);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

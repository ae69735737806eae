/*
 * Builds a modal dialog that lists an application's file facts and its process's id and command
 * line, each in a selectable, wrapping label. File facts are read only when the owner text is an
 * existing absolute path, and an empty fact shows as a dash.
 */
#include "monitor/application_properties_form.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "monitor/application_facts.h"

namespace {

// The process's command line, its arguments separated by blanks; empty when unreadable.
QString CommandLine(DWORD processId) {
  // Linux's procfs separates arguments with NUL bytes; replacing them with blanks and trimming
  // drops the blank left by the final NUL. Process id 0 yields empty, and only the first 64 KiB
  // are read.
  QFile file(QString("/proc/%1/cmdline").arg(processId));
  if (processId == 0 || !file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.read(64 * 1024);
  bytes.replace('\0', ' ');
  return QString::fromUtf8(bytes).trimmed();
}

QLabel* Value(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text.isEmpty() ? QString("-") : text, parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TApplicationPropertiesForm::TApplicationPropertiesForm(const QString& ownerText, DWORD processId, QWidget* parent)
    : CentredDialog(parent) {
  setObjectName("TApplicationPropertiesForm");
  setWindowTitle(ApplicationCaption(ownerText) + " Properties");
  setModal(true);
  QFileInfo file(ownerText);
  // Process names, "System" and missing files leave size, owner and modified time empty, so they
  // show as "-".
  bool known = ownerText.startsWith('/') && file.exists();
  auto* form = new QFormLayout;
  form->addRow("Path:", Value(ownerText, "PathLabel", this));
  // The C locale gives the same digits whatever the user's locale is.
  form->addRow("Size:", Value(known ? QLocale::c().toString(file.size()) + " bytes" : QString(), "SizeLabel", this));
  form->addRow("Owner:", Value(known ? file.owner() : QString(), "OwnerLabel", this));
  form->addRow("Modified:", Value(known ? file.lastModified().toUTC().toString("yyyy-MM-dd HH:mm:ss") + " UTC" : QString(),
                                  "ModifiedLabel", this));
  form->addRow("Process id:", Value(processId != 0 ? QString::number(processId) : QString(), "ProcessIdLabel", this));
  form->addRow("Command line:", Value(CommandLine(processId), "CommandLineLabel", this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  auto* header = new QLabel(this);
  header->setPixmap(ApplicationIcon(ownerText).pixmap(32, 32));
  layout->addWidget(header);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The width is fixed at 460 and the height follows the laid-out rows.
  resize(460, sizeHint().height());
}

#include "analysis/save_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <utility>

#include "engine/files/capture_file_saving.h"

namespace {

// "htm" for "Html Files (*.htm)": the one extension a filter's patterns name, or
// nothing for a filter such as "All Files (*)".
QString ExtensionOfFilter(const QString& filter) {
  static const QRegularExpression kSingleExtension(R"(\(\*\.(\w+)\)$)");
  QRegularExpressionMatch match = kSingleExtension.match(filter.trimmed());
  return match.hasMatch() ? match.captured(1) : QString();
}

// The filter whose extension the name ends in (without regard to case), when one does:
// what the user typed wins over the filter left selected.
std::optional<int> FilterOfName(const QStringList& filters, const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.isEmpty()) return std::nullopt;
  for (qsizetype index = 0; index < filters.size(); ++index) {
    if (ExtensionOfFilter(filters[index]).compare(suffix, Qt::CaseInsensitive) == 0) return static_cast<int>(index);
  }
  return std::nullopt;
}

// A save dialog in which a name typed without extension takes the chosen filter's
// extension, or the given default for a filter of any file. Decided when the name is
// accepted, so it holds however the filter was chosen.
class SuffixFollowingFileDialog : public QFileDialog {
 public:
  SuffixFollowingFileDialog(QWidget* parent, const QString& title, const QString& filters, QString defaultSuffix)
      : QFileDialog(parent, title, QString(), filters), defaultSuffix_(std::move(defaultSuffix)) {}

  void accept() override {
    const QString extension = ExtensionOfFilter(selectedNameFilter());
    setDefaultSuffix(extension.isEmpty() ? defaultSuffix_ : extension);
    QFileDialog::accept();
  }

 private:
  QString defaultSuffix_;
};

// A save dialog for captures: a name that names no capture format gets the chosen
// filter's extension, so name and format never disagree.
class CaptureSaveFileDialog : public QFileDialog {
 public:
  CaptureSaveFileDialog(QWidget* parent, const QString& title, const QString& filters)
      : QFileDialog(parent, title, QString(), filters) {}

  void accept() override {
    setDefaultSuffix(QString());
    const QStringList typed = selectedFiles();
    if (!typed.isEmpty() && CaptureFileFormatOfName(typed.first().toStdString()) == CaptureFileFormat::Unknown) {
      selectFile(typed.first() + "." + ExtensionOfFilter(selectedNameFilter()));
    }
    QFileDialog::accept();
  }
};

}  // namespace

QString AskCaptureSavePath(QWidget* parent) {
  CaptureSaveFileDialog dialog(parent, "Save", "pcapng (*.pcapng);;pcap (*.pcap);;Capture data file (*.zvd)");
  dialog.setObjectName("SaveDataDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

SaveChoice AskSavePath(QWidget* parent, const char* dialogName, const QString& title, const QString& filters,
                       const QString& defaultSuffix) {
  SuffixFollowingFileDialog dialog(parent, title, filters, defaultSuffix);
  dialog.setObjectName(dialogName);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {QString(), 0};
  const QString path = dialog.selectedFiles().first();
  return {path, FilterOfName(dialog.nameFilters(), path)
                    .value_or(static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())))};
}

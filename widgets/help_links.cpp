/*
 * Builds the About menu targets: a local-file URL for the help page in the program's directory,
 * and a mailto URL with a subject query.
 */
#include "widgets/help_links.h"

#include <QUrlQuery>

#include "platform/program_files.h"

QUrl HelpPageUrl() {
  return QUrl::fromLocalFile(
      QString::fromStdString(zv::platform::JoinPath(zv::platform::ProgramDirectory(), kHelpFileName)));
}

QUrl SupportMailUrl(const QString& subject) {
  QUrl url(QString("mailto:") + kSupportAddress);
  QUrlQuery query;
  query.addQueryItem("subject", subject);
  url.setQuery(query);
  return url;
}

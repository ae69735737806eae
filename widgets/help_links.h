// Where the About menu leads: the help page delivered next to the program, mail to the
// maker's support address, and the product's home page.
#pragma once

#include <QString>
#include <QUrl>

inline constexpr char kHelpFileName[] = "Zelvoran.html";
inline constexpr char kSupportAddress[] = "support@zelvoran.example";
inline constexpr char kHomePage[] = "https://www.zelvoran.example/";
inline constexpr char kBugSubject[] = "I have found BUG in Zelvoran!!!";
inline constexpr char kSuggestionSubject[] = "I have some suggestion for Zelvoran!!!";

// The help page beside the program file.
QUrl HelpPageUrl();
// A new mail message to the support address with that subject.
QUrl SupportMailUrl(const QString& subject);

#pragma once
// The 帮助 menu's utility commands and the launcher started at exit. Programs are started
// and addresses opened through the shell services (nothing goes through a command
// interpreter); failures are told to the user with a message box.

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace vardex {

// The desktop calculators tried in this order; the first found on PATH is started.
QStringList calculatorPrograms();
// 计算器 (32811).
void runCalculator(QWidget* parent);
// The mailto: address of 意见反馈, from the feedback address setting.
QUrl feedbackUrl();
// 意见反馈 (32812): a new message to the feedback address in the user's mail program.
void sendFeedback(QWidget* parent);
// The web site setting as an address; invalid when it is not an http or https address.
QUrl companyWebsiteUrl();
// 登录我公司网站 (32813): the maker's web site in the default browser.
void openCompanyWebsite(QWidget* parent);
// The help page installed beside the program (help/index.html in the program's folder).
QString helpPagePath(const QString& programFolder);
// 联机帮助 (57670, Ctrl+H): the help page with the desktop's handler.
void openOnlineHelp(QWidget* parent, const QString& programFolder);

// The maker's launcher in the parent of the program's folder: "Kelmor", else
// "Kelmor.exe"; empty when neither is an executable file there.
QString launcherPath(const QString& programFolder);
// Starts the launcher without waiting for it; a missing launcher or a failed start is
// ignored.
void startLauncher(const QString& programFolder);

} // namespace vardex

/*
 * Pairs each command with a function that only works out its target: a program, an address or a
 * path. The command then checks that target, hands it to the shell services and reports a failure
 * in a message box over parent. An empty or invalid target means there is nothing to open. The
 * launcher alone has no parent and stays silent.
 */
#include "UtilityCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#include "AppSettings.h"
#include "Messages.h"
#include "ResourcePaths.h"
#include "ShellServices.h"

namespace vardex {

QStringList calculatorPrograms() {
    return {QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),
            QStringLiteral("xcalc"),
            QStringLiteral("qalculate-gtk")};
}

void runCalculator(QWidget* parent) {
    const QString program = findFirstProgram(calculatorPrograms());
    if (program.isEmpty()) {
        // The message is built from the same list as the search, so a program added there is also
        // suggested here.
        showWarning(parent, QStringLiteral("没有找到计算器程序。\n请安装以下任一计算器: %1。")
                                .arg(calculatorPrograms().join(QStringLiteral(", "))));
        return;
    }
    if (!startDetached(program))
        showError(parent, QStringLiteral("无法启动计算器“%1”。").arg(program));
}

QUrl feedbackUrl() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(settings::feedbackAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("QV-R8数据处理软件 意见反馈"));
    url.setQuery(query);
    return url;
}

void sendFeedback(QWidget* parent) {
    const QUrl url = feedbackUrl();
    if (!openUrl(url))
        showError(parent, QStringLiteral("无法启动邮件程序。\n请把意见发送到: %1")
                              .arg(settings::feedbackAddress()));
}

QUrl companyWebsiteUrl() {
    // fromUserInput completes a host name typed without a scheme to http. An empty setting or
    // another scheme, such as ftp, ends in the empty URL, which openCompanyWebsite sees as
    // invalid.
    QUrl url = QUrl::fromUserInput(settings::companyWebsite());
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return url;
}

void openCompanyWebsite(QWidget* parent) {
    const QUrl url = companyWebsiteUrl();
    if (!url.isValid()) {
        // Shows the setting as typed, because the rejected URL is empty and holds nothing to show.
        showError(
            parent,
            QStringLiteral("公司网站地址“%1”不是有效的网址。").arg(settings::companyWebsite()));
        return;
    }
    if (!openUrl(url))
        showError(parent, QStringLiteral("无法打开浏览器。\n公司网站: %1").arg(url.toString()));
}

QString helpPagePath(const QString& programFolder) {
    // Beside the program in the build tree; an installed program keeps it under the data
    // folders.
    return QString::fromStdString(findResource("help/index.html", programFolder.toStdString()));
}

void openOnlineHelp(QWidget* parent, const QString& programFolder) {
    const QString page = helpPagePath(programFolder);
    // isFile is false for an empty path, a missing file and a folder alike, so all three end in
    // this warning.
    if (!QFileInfo(page).isFile()) {
        showWarning(parent,
                    QStringLiteral("找不到帮助文件:\n%1").arg(QDir::toNativeSeparators(page)));
        return;
    }
    if (!openLocalFile(page))
        showError(parent,
                  QStringLiteral("无法打开帮助文件:\n%1").arg(QDir::toNativeSeparators(page)));
}

QString launcherPath(const QString& programFolder) {
    QDir parent(programFolder);
    if (!parent.cdUp())
        return {};
    // The order decides when both exist: the name without a suffix wins. For a program folder
    // /opt/a/bin the first candidate is /opt/a/Kelmor.
    for (const QString& name : {QStringLiteral("Kelmor"), QStringLiteral("Kelmor.exe")}) {
        const QFileInfo candidate(parent.filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

void startLauncher(const QString& programFolder) {
    const QString launcher = launcherPath(programFolder);
    if (!launcher.isEmpty())
        startDetached(launcher, {}, QFileInfo(launcher).absolutePath());
}

} // namespace vardex

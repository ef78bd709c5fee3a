#include "DocumentCommands.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

#include "AppSettings.h"
#include "CProfile.h"
#include "CVardexDoc.h"
#include "Messages.h"

namespace vardex {

namespace {

std::string toLocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString fromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
QString displayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

DocumentCommands::DocumentCommands(CVardexDoc& doc, QWidget* window, QObject* parent)
    : QObject(parent), m_doc(doc), m_window(window), m_chooseFiles(chooseWithDialog) {}

QStringList DocumentCommands::rawFileFilters() {
    return {QStringLiteral("原始数据文件 (*.CS)"), QStringLiteral("所有文件 (*)")};
}

std::unique_ptr<QFileDialog> DocumentCommands::makeOpenDialog(QWidget* parent,
                                                              const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QStringLiteral("打开"), folder);
    // Qt's own dialog everywhere: its patterns match without regard to letter case, so
    // "*.CS" also finds "pile.cs" (a desktop's chooser may not).
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    dialog->setNameFilters(rawFileFilters());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("打开(&O)"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件名(&N):"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("文件类型(&T):"));
    return dialog;
}

QStringList DocumentCommands::chooseWithDialog(QWidget* parent, const QString& folder) {
    std::unique_ptr<QFileDialog> dialog = makeOpenDialog(parent, folder);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

QString DocumentCommands::openStartFolder() const {
    const QString loaded = fromLocalPath(m_doc.currentPath());
    if (m_doc.currentProfile() && !loaded.isEmpty()) {
        const QFileInfo file(loaded);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    return settings::lastOpenFolder(); // the home folder when none is kept
}

QString DocumentCommands::documentName() const {
    if (!m_doc.currentProfile())
        return {};
    return QFileInfo(fromLocalPath(m_doc.currentPath())).fileName();
}

bool DocumentCommands::confirmRelease() {
    if (!m_doc.isModified())
        return true;
    switch (askSaveChanges(m_window, documentName())) {
    case SaveChoice::Save:
        return saveDocument();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
    default:
        return false;
    }
}

bool DocumentCommands::showRefusal(const QString& path, const std::string& message) {
    showError(m_window, QStringLiteral("无法打开文件“%1”。\n%2")
                            .arg(displayPath(path), QString::fromStdString(message)));
    return false;
}

void DocumentCommands::afterLoad(const QString& path, const std::string& problems) {
    // One current point everywhere: the table's row, the wave train's red row, the
    // single-wave area and its read-outs all show point 1.
    m_doc.selectPoint(0);
    if (!problems.empty())
        showWarning(m_window, QStringLiteral("文件“%1”已打开，但有以下问题:\n%2")
                                  .arg(displayPath(path), QString::fromStdString(problems)));
    // An analysis file that does not belong to the raw file was left out; the raw file is
    // loaded, and the user reads why the decisions kept beside it are not there.
    const std::string& analysis = m_doc.analysisLoad(m_doc.currentProfileIndex()).warning;
    if (!analysis.empty()) {
        const QString warning = QString::fromStdString(analysis);
        emit statusMessage(warning);
        showWarning(m_window,
                    QStringLiteral(
                        "文件“%1”已打开，但它的分析结果（判读标记、引入的临界值等）没有载入:\n%2")
                        .arg(displayPath(path), warning));
    }
}

bool DocumentCommands::openDocumentFile(const QString& path) {
    return openFile(path) == OpenOutcome::Opened;
}

DocumentCommands::OpenOutcome DocumentCommands::openFile(const QString& given) {
    if (!confirmRelease())
        return OpenOutcome::Cancelled;
    // The document keeps the full path: File > Save writes there whatever the working
    // folder is by then.
    const QString path = QFileInfo(given).absoluteFilePath();
    const ReadResult result = m_doc.OnOpenDocument(toLocalPath(path));
    if (result.refused()) {
        showRefusal(path, result.message());
        return OpenOutcome::Refused;
    }
    m_recent.add(path);
    emit recentFilesChanged();
    afterLoad(path, result.problems.empty() ? std::string() : result.message());
    return OpenOutcome::Opened;
}

bool DocumentCommands::loadFromList(const QString& given) {
    if (!confirmRelease())
        return false;
    const QString path = QFileInfo(given).absoluteFilePath();
    const ReadResult result = m_doc.loadFromList(toLocalPath(path));
    if (result.refused())
        return showRefusal(path, result.message());
    afterLoad(path, result.problems.empty() ? std::string() : result.message());
    return true;
}

bool DocumentCommands::saveDocument() {
    if (!m_doc.currentProfile())
        return true;
    WriteResult saved = m_doc.saveProfile();
    if (saved.kind == WriteFailure::ChangedOnDisk) {
        if (!askYesNo(m_window, QString::fromUtf8(kChangedOnDiskQuestion)))
            return false;
        saved = m_doc.saveProfile(CVardexDoc::SaveMode::OverwriteChangedFile);
    }
    const QString path = displayPath(fromLocalPath(m_doc.currentPath()));
    if (!saved.ok()) {
        showError(m_window, QStringLiteral("无法保存文件“%1”。\n%2\n原来的文件没有被改动。")
                                .arg(path, QString::fromStdString(saved.message)));
        return false;
    }
    emit statusMessage(QStringLiteral("已保存 %1").arg(path));
    return true;
}

void DocumentCommands::newDocument() {
    if (!confirmRelease())
        return;
    m_doc.releaseProfiles();
}

void DocumentCommands::chooseAndOpen() {
    const QStringList chosen = m_chooseFiles(m_window, openStartFolder());
    if (chosen.isEmpty())
        return;
    // Several files may be chosen; the last one chosen is opened.
    const QString path = chosen.last();
    settings::setLastOpenFolder(QFileInfo(path).absolutePath());
    openDocumentFile(path);
}

void DocumentCommands::openRecent(int index) {
    if (index < 0 || index >= m_recent.paths().size())
        return;
    const QString path = m_recent.paths()[index];
    // An entry that no longer leads to a readable test leaves the list.
    if (openFile(path) == OpenOutcome::Refused) {
        m_recent.remove(path);
        emit recentFilesChanged();
    }
}

void DocumentCommands::openDropped(const QString& path) {
    QMetaObject::invokeMethod(
        this, [this, path] { openDocumentFile(path); }, Qt::QueuedConnection);
}

QString DocumentCommands::droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QString last;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            last = url.toLocalFile();
    return last;
}

} // namespace vardex

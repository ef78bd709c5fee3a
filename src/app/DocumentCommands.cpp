/*
 * Opens, saves and releases the document's profiles and tells the user in message boxes what
 * failed on the way. A single file goes through openFile: it settles unsaved changes, loads,
 * updates the recent list, reports problems in afterLoad and lets offerSiblings swap the one
 * profile for its whole pile. Several files go from openPileFiles through pileOrder to loadPile,
 * which asks nothing about unsaved changes, so its caller must have settled them first. Paths are
 * QString towards the user and std::string in the local file name encoding towards the document.
 * The set m_offeredPiles links loadPile and offerSiblings, so that a pile already offered or
 * opened is not offered again.
 */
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
#include "PileGrouping.h"
#include "PileSiblings.h"

namespace vardex {

namespace {

// The document and the pile functions take paths as std::string; going through QFile's own
// encoding lets a name with Chinese characters come back unchanged from fromLocalPath.
std::string toLocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString fromLocalPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
QString displayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Which pile a loaded file belongs to, as the set of piles already offered keeps it.
QString pileKeyText(const std::string& path, const std::string& memberName) {
    // The line break keeps the two parts apart: folder "a" with pile "bc" and folder "ab" with
    // pile "c" would otherwise give the same key.
    const PileKey key = pileKeyOf(path, memberName);
    return QString::fromStdString(key.folder) + QLatin1Char('\n') +
           QString::fromStdString(key.pile);
}

// The files in the order of their tube pairs when they are all profiles of one pile, else
// as given; a file named twice is opened once.
QStringList pileOrder(const QStringList& given) {
    QStringList paths;
    for (const QString& path : given) {
        // Duplicates are compared as absolute paths, so a relative and a full spelling of one file
        // count once. Links are not resolved: two links to the same file remain two entries.
        const QString full = QFileInfo(path).absoluteFilePath();
        if (!paths.contains(full))
            paths.append(full);
    }
    std::vector<PileFile> files;
    // One entry is made per path and in the same order, because the grouping answers with indexes
    // into this list. A file whose member name cannot be read still takes its place, with an empty
    // name.
    for (const QString& path : paths) {
        const std::string local = toLocalPath(path);
        files.push_back({local, readMemberName(local).value_or(std::string())});
    }
    // Reordering needs exactly one pile, no refused file and a first profile that is not empty. In
    // every other case the list keeps the user's order, less the duplicates.
    const PileGroups groups = groupPileFiles(files);
    if (groups.piles.size() != 1 || !groups.refused.empty() ||
        groups.piles.front().profiles.front().empty())
        return paths;
    QStringList ordered;
    // The indexes lead back into paths: files {2, 0, 1} gives the third path first, then the
    // first, then the second.
    for (std::size_t index : groups.piles.front().files)
        ordered.append(paths[qsizetype(index)]);
    return ordered;
}

} // namespace

QString DocumentCommands::siblingQuestion(int count) {
    return QStringLiteral("同一桩还有 %1 个剖面文件, 一起打开?").arg(count);
}

// The file chooser is held as a callable that starts as chooseWithDialog; chooseAndOpen and
// chooseAndOpenPile reach the dialog only through it.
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
    // Allows more than one file to be marked; chooseAndOpen and chooseAndOpenPile differ in what
    // they do with the list.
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
    // A cancelled dialog gives an empty list, which the callers take as nothing chosen, leaving
    // document and remembered folder alone.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

QString DocumentCommands::openStartFolder() const {
    const QString loaded = fromLocalPath(m_doc.currentPath());
    if (m_doc.currentProfile() && !loaded.isEmpty()) {
        const QFileInfo file(loaded);
        // The folder may have gone since the file was loaded, for example with a removed drive;
        // then the remembered folder is used instead.
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    return settings::lastOpenFolder(); // the home folder when none is kept
}

// Empty without a profile, the pile's name for several profiles, else the file name without its
// folder.
QString DocumentCommands::documentName() const {
    if (!m_doc.currentProfile())
        return {};
    if (m_doc.profileCount() > 1)
        return QString::fromStdString(m_doc.pileName());
    return QFileInfo(fromLocalPath(m_doc.currentPath())).fileName();
}

// True means the caller may replace or drop the profiles. A save that fails, or that the user
// declines for one of the files, gives false as Cancel does, so the corrections stay loaded.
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

// Returns false in every case, so that a caller can report and fail in one statement.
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

// The three outcomes matter to openRecent: a refused file leaves the recent list, one the user
// cancelled stays in it.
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
    // Only a file that did open reaches the list; a refusal has returned above.
    m_recent.add(path);
    emit recentFilesChanged();
    afterLoad(path, result.problems.empty() ? std::string() : result.message());
    offerSiblings();
    return OpenOutcome::Opened;
}

// Returns how many files were loaded. toldAlready names a file whose problems afterLoad has shown
// already; they are not repeated here, but a refusal of that file would still be told.
int DocumentCommands::loadPile(const QStringList& paths, const QString& toldAlready) {
    QStringList refused, beyond;
    QString problems;
    int loaded = 0;
    for (const QString& path : paths) {
        // The limit counts loaded profiles, not list positions, so a refused file uses up no
        // place.
        if (loaded >= CVardexDoc::kMaxProfiles) {
            beyond.append(displayPath(path));
            continue;
        }
        const std::string local = toLocalPath(path);
        // The first file that loads replaces the document's content and later ones are added. If
        // the first of three is refused, loaded is still 0 and the second file goes through
        // OnOpenDocument.
        const ReadResult result =
            loaded == 0 ? m_doc.OnOpenDocument(local) : m_doc.addProfile(local);
        if (result.refused()) {
            refused.append(QStringLiteral("“%1”：%2")
                               .arg(displayPath(path), QString::fromStdString(result.message())));
            continue;
        }
        if (!result.problems.empty() && path != toldAlready)
            problems += QStringLiteral("“%1”：%2\n")
                            .arg(displayPath(path), QString::fromStdString(result.message()));
        const std::string& analysis = m_doc.analysisLoad(m_doc.profileCount() - 1).warning;
        if (!analysis.empty() && path != toldAlready)
            problems += QStringLiteral("“%1”：它的分析结果没有载入：%2\n")
                            .arg(displayPath(path), QString::fromStdString(analysis));
        if (loaded == 0) {
            m_recent.add(path);
            emit recentFilesChanged();
        }
        ++loaded;
    }
    if (loaded > 0) {
        // Point 1 current in every profile, the first profile current.
        for (int i = 0; i < m_doc.profileCount(); ++i)
            m_doc.profileAt(i)->selectPoint(0);
        m_doc.selectProfile(0);
        const CProfile* first = m_doc.profileAt(0);
        // A pile opened here counts as offered: opening one of its files alone later brings no
        // question about the others.
        m_offeredPiles.insert(pileKeyText(m_doc.profilePath(0), first->memberName()));
    }
    QStringList told;
    if (!refused.isEmpty())
        told.append(QStringLiteral("以下文件无法打开：\n") + refused.join(QLatin1Char('\n')));
    if (!beyond.isEmpty())
        told.append(QStringLiteral("一根桩最多同时打开 %1 个剖面，以下文件未打开：\n")
                        .arg(CVardexDoc::kMaxProfiles) +
                    beyond.join(QLatin1Char('\n')));
    if (!told.isEmpty())
        (loaded > 0 ? showWarning : showError)(m_window, told.join(QStringLiteral("\n\n")));
    if (!problems.isEmpty())
        showWarning(m_window, QStringLiteral("以下文件已打开，但有问题:\n") + problems.trimmed());
    return loaded;
}

bool DocumentCommands::openPileFiles(const QStringList& given) {
    if (given.isEmpty())
        return false;
    // A single file takes the openFile path, which asks about unsaved changes itself and offers
    // the siblings; confirming here first would ask twice.
    if (given.size() == 1)
        return openDocumentFile(given.front());
    if (!confirmRelease())
        return false;
    return loadPile(pileOrder(given)) > 0;
}

void DocumentCommands::offerSiblings() {
    const CProfile* p = m_doc.currentProfile();
    if (!p || m_doc.profileCount() != 1)
        return;
    const std::string path = m_doc.currentPath();
    const QString key = pileKeyText(path, p->memberName());
    if (m_offeredPiles.contains(key))
        return;
    // A pile without siblings is not recorded, so files copied beside it later are still found at
    // the next opening.
    const std::vector<std::string> siblings = findPileSiblings(path, p->memberName());
    if (siblings.empty())
        return;
    // Recorded before the question, so a No also holds for later openings from this pile.
    m_offeredPiles.insert(key);
    if (!askYesNo(m_window, siblingQuestion(int(siblings.size()))))
        return;
    // The whole pile in the order of its tube pairs; the file just opened stays current.
    QStringList paths{fromLocalPath(path)};
    for (const std::string& sibling : siblings)
        paths.append(fromLocalPath(sibling));
    paths = pileOrder(paths);
    const QString opened = fromLocalPath(path);
    // The opened file is loaded again as part of the pile. loadPile leaves the first profile
    // current, so the opened one is looked up by its path and selected again.
    if (loadPile(paths, opened) > 0) {
        for (int i = 0; i < m_doc.profileCount(); ++i)
            if (fromLocalPath(m_doc.profilePath(i)) == opened)
                m_doc.selectProfile(i);
    }
}

// Like openFile, but loads through the document's own list function and leaves the recent files as
// they are.
bool DocumentCommands::loadFromList(const QString& given) {
    if (!confirmRelease())
        return false;
    const QString path = QFileInfo(given).absoluteFilePath();
    const ReadResult result = m_doc.loadFromList(toLocalPath(path));
    if (result.refused())
        return showRefusal(path, result.message());
    afterLoad(path, result.problems.empty() ? std::string() : result.message());
    offerSiblings();
    return true;
}

// True when nothing is left unsaved by a failure or a declined question, also when there is no
// profile; confirmRelease relies on this. One failure does not stop the loop: with two modified
// profiles and the first failing, the second is still saved and named in the status message, and
// the result is false.
bool DocumentCommands::saveDocument() {
    if (!m_doc.currentProfile())
        return true;
    // One profile: saved whether or not it is modified, as File > Save always did. Several:
    // each modified one.
    const bool several = m_doc.profileCount() > 1;
    bool all = true;
    QStringList savedPaths;
    for (int i = 0; i < m_doc.profileCount(); ++i) {
        if (several && !m_doc.isProfileModified(i))
            continue;
        const QString path = displayPath(fromLocalPath(m_doc.profilePath(i)));
        WriteResult saved = m_doc.saveProfileAt(i);
        // The first attempt reports a file that changed on disk instead of writing it; only after
        // a Yes is the save repeated in the mode that overwrites.
        if (saved.kind == WriteFailure::ChangedOnDisk) {
            const QString question = several ? QStringLiteral("“%1”\n").arg(path) +
                                                   QString::fromUtf8(kChangedOnDiskQuestion)
                                             : QString::fromUtf8(kChangedOnDiskQuestion);
            if (!askYesNo(m_window, question)) {
                all = false;
                continue;
            }
            saved = m_doc.saveProfileAt(i, CVardexDoc::SaveMode::OverwriteChangedFile);
        }
        if (!saved.ok()) {
            showError(m_window, QStringLiteral("无法保存文件“%1”。\n%2\n原来的文件没有被改动。")
                                    .arg(path, QString::fromStdString(saved.message)));
            all = false;
            continue;
        }
        savedPaths.append(path);
    }
    if (savedPaths.size() == 1)
        emit statusMessage(QStringLiteral("已保存 %1").arg(savedPaths.front()));
    else if (savedPaths.size() > 1)
        emit statusMessage(QStringLiteral("已保存 %1 个剖面文件").arg(savedPaths.size()));
    return all;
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
    // Kept before opening, so the next dialog starts in this folder even if the file is refused.
    settings::setLastOpenFolder(QFileInfo(path).absolutePath());
    openDocumentFile(path);
}

void DocumentCommands::chooseAndOpenPile() {
    const QStringList chosen = m_chooseFiles(m_window, openStartFolder());
    if (chosen.isEmpty())
        return;
    settings::setLastOpenFolder(QFileInfo(chosen.front()).absolutePath());
    openPileFiles(chosen);
}

void DocumentCommands::openRecent(int index) {
    if (index < 0 || index >= m_recent.paths().size())
        return;
    // Held as a copy, because openFile changes the recent list before the path is used again
    // below.
    const QString path = m_recent.paths()[index];
    // An entry that no longer leads to a readable test leaves the list.
    if (openFile(path) == OpenOutcome::Refused) {
        m_recent.remove(path);
        emit recentFilesChanged();
    }
}

void DocumentCommands::openDropped(const QStringList& paths) {
    // Queued, so the drop event returns before any message box or question opens. The lambda holds
    // its own copy of the paths, and Qt discards the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, paths] { openPileFiles(paths); }, Qt::QueuedConnection);
}

QStringList DocumentCommands::droppedFiles(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QStringList files;
    // Folders, missing files and web links are passed over, so the list may be empty although the
    // data held URLs.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace vardex

/*
 * Asks for the options of a batch run, runs it off the GUI thread and reports the outcome.
 * batchAnalysisCommand drives it: CBatchDialog checks and stores the fields, options() turns them
 * into BatchOptions, and runBatchWithProgress hands these to runBatch on a worker thread. Progress
 * travels from the worker to the GUI thread as queued calls; cancelling goes the other way through
 * an atomic flag. The result is read only after the worker is joined.
 */
#include "BatchCommand.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

#include "Messages.h"
#include "ShellServices.h"

namespace vardex {

namespace {

// The constructor reads these keys and accept() writes them; renaming one loses the user's last
// choice.
const char* const kFolderKey = "Batch/folder";
const char* const kOutputKey = "Batch/output";
const char* const kRecursiveKey = "Batch/recursive";
const char* const kReportsKey = "Batch/reports";
const char* const kPickKey = "Batch/pick";

// A line for a folder with its 浏览... button.
QLineEdit* folderRow(QWidget* parent, QFormLayout* form, const QString& label,
                     const QString& title) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(row);
    field->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("浏览..."), row);
    layout->addWidget(field, 1);
    layout->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, row, [field, parent, title] {
        const QString chosen = QFileDialog::getExistingDirectory(
            parent, title, field->text(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        // A dismissed folder dialog returns an empty string, and the field then keeps its text.
        if (!chosen.isEmpty())
            field->setText(QDir::toNativeSeparators(chosen));
    });
    form->addRow(label, row);
    return field;
}

QString stageText(const BatchProgress& p) {
    switch (p.stage) {
    case BatchStage::Finding:
        return QStringLiteral("正在查找原始数据文件...");
    case BatchStage::Reading:
        return QStringLiteral("正在读取文件 %1 / %2").arg(p.done).arg(p.total);
    case BatchStage::Analysing: {
        QString text = QStringLiteral("正在分析桩 %1 / %2").arg(p.done).arg(p.total);
        // A negative value leaves the estimate out. Adding 0.5 before qRound rounds up: 11.2
        // becomes 11.7 and shows 12, and 0 shows 1, so the text does not promise 0 seconds.
        if (p.remainingSeconds >= 0)
            text += QStringLiteral("，还需约 %1 秒").arg(qRound(p.remainingSeconds + 0.5));
        return text;
    }
    case BatchStage::Summarising:
        return QStringLiteral("正在写出汇总表...");
    }
    return {};
}

} // namespace

// An empty folder gives an empty result, not a path relative to the working directory; accept()
// then asks for a results folder.
QString defaultBatchOutput(const QString& folder) {
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("批量分析结果"));
}

CBatchDialog::CBatchDialog(QWidget* parent, const QString& startFolder) : QDialog(parent) {
    setWindowTitle(QStringLiteral("批量分析"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_folder = folderRow(this, form, QStringLiteral("项目文件夹:"),
                         QStringLiteral("选择项目的原始数据文件所在的文件夹"));
    m_output = folderRow(this, form, QStringLiteral("结果文件夹:"),
                         QStringLiteral("选择写出汇总表和报告的文件夹"));
    m_recursive = new QCheckBox(QStringLiteral("包括子文件夹"), this);
    m_reports = new QCheckBox(QStringLiteral("为每根桩生成检测报告 (PDF)"), this);
    m_pick = new QCheckBox(QStringLiteral("先自动判读首波 (判读后的文件写入结果文件夹)"), this);
    layout->addWidget(m_recursive);
    layout->addWidget(m_reports);
    layout->addWidget(m_pick);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("开始分析"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBatchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QSettings settings;
    const QString folder = settings.value(kFolderKey, startFolder).toString();
    m_folder->setText(folder);
    // With nothing stored, the results folder follows from the folder just read: /data/p1 gives
    // /data/p1/批量分析结果.
    m_output->setText(settings.value(kOutputKey, defaultBatchOutput(folder)).toString());
    m_recursive->setChecked(settings.value(kRecursiveKey, true).toBool());
    m_reports->setChecked(settings.value(kReportsKey, false).toBool());
    m_pick->setChecked(settings.value(kPickKey, false).toBool());
    // A new project proposes its own results folder, as long as the user did not type one.
    connect(m_folder, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_output->setText(defaultBatchOutput(text)); });
}

// The fields may hold native separators; the engine gets trimmed paths with forward slashes, in
// UTF-8.
BatchOptions CBatchDialog::options() const {
    BatchOptions o;
    o.folder = QDir::fromNativeSeparators(m_folder->text().trimmed()).toStdString();
    o.output = QDir::fromNativeSeparators(m_output->text().trimmed()).toStdString();
    o.recursive = m_recursive->isChecked();
    o.reports = m_reports->isChecked();
    o.pick = m_pick->isChecked();
    return o;
}

// Each failed check warns and returns without reaching QDialog::accept(), so the dialog stays open
// with its fields intact. The settings are written after the last check, so refused or cancelled
// input is not stored.
void CBatchDialog::accept() {
    const QString folder = m_folder->text().trimmed();
    const QString output = m_output->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showWarning(this, QStringLiteral("项目文件夹不存在: %1").arg(folder));
        return;
    }
    if (output.isEmpty()) {
        showWarning(this, QStringLiteral("请给出结果文件夹。"));
        return;
    }
    // The picker writes its files into the results folder, so the two folders must differ when it
    // is on. Absolute paths are compared so that a relative and an absolute spelling of one folder
    // match.
    if (m_pick->isChecked() &&
        QFileInfo(output).absoluteFilePath() == QFileInfo(folder).absoluteFilePath()) {
        showWarning(this, QStringLiteral("自动判读的文件不能写回项目文件夹，请另选结果文件夹。"));
        return;
    }
    QSettings settings;
    settings.setValue(kFolderKey, folder);
    settings.setValue(kOutputKey, output);
    settings.setValue(kRecursiveKey, m_recursive->isChecked());
    settings.setValue(kReportsKey, m_reports->isChecked());
    settings.setValue(kPickKey, m_pick->isChecked());
    QDialog::accept();
}

BatchResult runBatchWithProgress(QWidget* parent, const BatchOptions& options) {
    // The range 0 to 0 shows a busy bar until the first total arrives.
    QProgressDialog progress(QStringLiteral("正在查找原始数据文件..."), QStringLiteral("取消"), 0,
                             0, parent);
    progress.setWindowTitle(QStringLiteral("批量分析"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these two settings the dialog would reset and hide itself when a stage reaches its
    // maximum, although further stages follow.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(420);

    // Set on the GUI thread and handed to the engine by pointer; it is atomic because two threads
    // use it.
    std::atomic<bool> cancel{false};
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        cancel = true;
        progress.setLabelText(QStringLiteral("正在停止，已开始的桩分析完后结束..."));
    });

    // The engine runs on its own thread; its progress and its end come back to this one
    // through queued calls on the dialog, which lives until the thread is joined.
    QPointer<QProgressDialog> dialog(&progress);
    QEventLoop loop;
    BatchResult result;
    std::thread worker([&] {
        result = runBatch(
            options,
            [dialog](const BatchProgress& p) {
                // This callback runs off the GUI thread, where widgets must not be changed. p is
                // copied into the queued call because the reference need not outlive the callback.
                QMetaObject::invokeMethod(dialog, [dialog, p] {
                    // Updates still queued after a cancel are dropped, so they do not replace the
                    // stopping text.
                    if (!dialog || dialog->wasCanceled())
                        return;
                    // A maximum of 0 would bring the busy bar back, so a total of 0 gives maximum
                    // 1 and value 0.
                    dialog->setMaximum(std::max(1, p.total));
                    dialog->setValue(std::min(p.done, std::max(1, p.total)));
                    dialog->setLabelText(stageText(p));
                });
            },
            &cancel);
        // Queued, so a run that ends before loop.exec() starts still stops the loop: the event
        // waits in this thread's queue. A direct quit() at that moment would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    progress.show();
    loop.exec();
    // result belongs to the worker until this join, and the locals captured by reference must stay
    // alive until here as well.
    worker.join();
    progress.close();

    const QString output = QString::fromStdString(options.output);
    switch (result.outcome) {
    case BatchResult::Outcome::Cancelled:
        showInformation(parent, QStringLiteral("批量分析已取消：分析了 %1 根桩，没有写出汇总表。")
                                    .arg(result.analysedPiles));
        return result;
    case BatchResult::Outcome::Failed:
        showError(parent,
                  QStringLiteral("批量分析失败：%1").arg(QString::fromStdString(result.error)));
        return result;
    case BatchResult::Outcome::Done:
        break;
    }
    QString text = QStringLiteral("批量分析完成：%1 个文件，%2 根桩，结果在 %3。")
                       .arg(result.fileCount)
                       .arg(result.analysedPiles)
                       .arg(QDir::toNativeSeparators(output));
    if (!result.refused.empty()) {
        text +=
            QStringLiteral("\n%1 个文件未分析（汇总表中列出原因）：").arg(result.refused.size());
        // At most eight refusals are listed: 11 give eight lines and then ……, while exactly eight
        // give no ……
        const std::size_t shown = std::min<std::size_t>(result.refused.size(), 8);
        for (std::size_t k = 0; k < shown; ++k)
            text += QStringLiteral("\n  %1：%2")
                        .arg(QString::fromStdString(result.refused[k].file),
                             QString::fromStdString(result.refused[k].reason));
        if (shown < result.refused.size())
            text += QStringLiteral("\n  ……");
    }
    for (const std::string& error : result.outputErrors)
        text += QStringLiteral("\n") + QString::fromStdString(error);
    const QString sheet = QDir(output).filePath(QStringLiteral("summary.xlsx"));
    // Opened before the message is shown, so that a failure can be told in the same message.
    const bool opened = openLocalFile(sheet);
    if (!opened)
        text += QStringLiteral("\n无法打开汇总表 %1，请用电子表格程序打开它。")
                    .arg(QDir::toNativeSeparators(sheet));
    showInformation(parent, text);
    return result;
}

void batchAnalysisCommand(QWidget* parent, const QString& startFolder) {
    CBatchDialog dialog(parent, startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return;
    runBatchWithProgress(parent, dialog.options());
}

} // namespace vardex

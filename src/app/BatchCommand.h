#pragma once
// 工具 > 批量分析...: a whole project's folder analysed pile by pile with the engine of
// `vardex-cli batch` (src/batch), from the window. A small dialog takes the project's folder,
// the folder of the results and the options (subfolders, a report per pile, the automatic
// picker first); the run goes on a thread of its own behind a progress dialog that can
// cancel it, and the summary sheet opens when it is done. The loaded test is not touched.

#include <QDialog>
#include <QString>

#include "BatchRun.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace vardex {

// The dialog of the options; its fields start from the last run's (kept in the settings).
class CBatchDialog : public QDialog {
public:
    explicit CBatchDialog(QWidget* parent, const QString& startFolder);
    BatchOptions options() const;
    // For tests: the fields as a user fills them.
    QLineEdit* folderField() const { return m_folder; }
    QLineEdit* outputField() const { return m_output; }
    QCheckBox* recursiveBox() const { return m_recursive; }
    QCheckBox* reportsBox() const { return m_reports; }
    QCheckBox* pickBox() const { return m_pick; }
    // 开始分析: the fields are checked (and kept for the next run) before the dialog closes.
    void accept() override;

private:
    QLineEdit* m_folder;
    QLineEdit* m_output;
    QCheckBox* m_recursive;
    QCheckBox* m_reports;
    QCheckBox* m_pick;
};

// The default folder of the results of a project's folder: "<folder>/批量分析结果".
QString defaultBatchOutput(const QString& folder);

// Runs the batch behind a progress dialog on parent and tells how it went in a message;
// when it is done, the summary sheet opens with the desktop's handler. Returns the engine's
// result.
BatchResult runBatchWithProgress(QWidget* parent, const BatchOptions& options);

// The whole command: the dialog, the run, the summary. startFolder: where the dialog starts
// (the loaded file's folder) when there was no run before.
void batchAnalysisCommand(QWidget* parent, const QString& startFolder);

} // namespace vardex

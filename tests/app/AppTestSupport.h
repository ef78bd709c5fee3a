#pragma once
// Shared pieces of the window's tests: settings in a fresh folder, and recorders standing
// in for the message boxes and the desktop's shell, so that no test opens a modal box or
// starts a program.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <vector>

#include "AppSettings.h"
#include "Messages.h"
#include "ShellServices.h"
#include "TempDir.h"

namespace vardex::apptest {

// Every QSettings of the test writes below a fresh folder.
class ScratchSettings {
public:
    ScratchSettings() {
        settings::applyNames();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(m_dir.path()));
        QSettings().clear();
    }

private:
    TempDir m_dir;
};

class MessageRecorder : public MessagePresenter {
public:
    struct Shown {
        MessageKind kind;
        QString text;
    };
    std::vector<Shown> shown;
    QStringList questions; // the document names asked about
    SaveChoice answer = SaveChoice::Cancel;
    QStringList yesNoQuestions;
    bool yes = true;

    MessageRecorder() : m_previous(installMessagePresenter(this)) {}
    ~MessageRecorder() override { installMessagePresenter(m_previous); }

    void show(QWidget*, MessageKind kind, const QString& text) override {
        shown.push_back({kind, text});
    }
    SaveChoice askSaveChanges(QWidget*, const QString& name) override {
        questions.append(name);
        return answer;
    }
    bool askYesNo(QWidget*, const QString& question) override {
        yesNoQuestions.append(question);
        return yes;
    }
    int count(MessageKind kind) const {
        int n = 0;
        for (const Shown& s : shown)
            n += s.kind == kind;
        return n;
    }

private:
    MessagePresenter* m_previous;
};

class ShellRecorder : public ShellServices {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };
    std::vector<Start> started;
    std::vector<QUrl> opened;
    std::map<QString, QString> onPath; // program name -> full path
    bool accept = true;

    ShellRecorder() : m_previous(installShellServices(this)) {}
    ~ShellRecorder() override { installShellServices(m_previous); }

    bool startDetached(const QString& program, const QStringList& arguments,
                       const QString& folder) override {
        started.push_back({program, arguments, folder});
        return accept;
    }
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return accept;
    }
    QString findProgram(const QString& name) const override {
        auto it = onPath.find(name);
        return it == onPath.end() ? QString() : it->second;
    }

private:
    ShellServices* m_previous;
};

} // namespace vardex::apptest

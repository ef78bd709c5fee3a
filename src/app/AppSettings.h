#pragma once
// The program's own settings beside the recent-file list (QSettings of organisation
// "Local AppWizard-Generated Applications", application "Vardex", group "Settings"):
// the maker's feedback address and web site, and the folder File > Open starts in.
// A value that is not there yet is written with its default on first use, so the user
// finds every key in the settings file.

#include <QString>

namespace vardex::settings {

constexpr const char* kOrganisation = "Local AppWizard-Generated Applications";
constexpr const char* kApplication = "Vardex";

// Sets the organisation and application names every QSettings of the program uses.
void applyNames();

QString feedbackAddress();
QString companyWebsite();
QString lastOpenFolder();
void setLastOpenFolder(const QString& folder);

} // namespace vardex::settings

#pragma once
// Qt's own dialogs (print, print setup, page setup, file dialogs, message boxes' standard
// buttons) in Chinese, as the program's own texts are, whatever the desktop's language:
// the Chinese (zh_CN) translation of Qt's base library, from the system's Qt translations
// (Debian qt6-translations-l10n) or from a translations folder beside the program, and
// Chinese as the default locale of Qt's widgets (calendar day and month names).

class QCoreApplication;

namespace vardex {

// Installs the translation into app (which owns it from then on). Returns false, and
// leaves Qt's dialogs in English, when no translation file is found.
bool installQtChinese(QCoreApplication& app);

} // namespace vardex

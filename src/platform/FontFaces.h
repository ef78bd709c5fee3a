#pragma once
// The program's texts name their fonts by the faces of the desktop they were drawn for:
// 宋体, 黑体 and Arial. installFontSubstitutions maps each onto fonts installed here that
// carry Chinese glyphs, so every QFont made with those names finds a real face.
// Call once after the QGuiApplication exists.

namespace vardex {

void installFontSubstitutions();

} // namespace vardex

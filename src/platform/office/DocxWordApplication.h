#pragma once
// The word processor of this platform: Word's automation objects (WordAutomation.h) over
// Office Open XML documents (.docx), read and written with libzip and pugixml.
//
// Documents.Open reads the whole file into memory; the selection starts at the beginning
// of the document's first paragraph. Typed lines become paragraphs at the insertion point,
// Tables.Add puts a bordered table of empty cells there (the paragraph after it keeps the
// insertion point), Tables.Item counts the tables of the document's body in reading order
// (tables already in the file first). SaveAs and Save write the document as it stands, as
// a whole, through a temporary file, and refuse a target that an office program holds open.

#include <memory>

#include "WordAutomation.h"

namespace vardex::office {

std::unique_ptr<WordApplication> createDocxWordApplication();

} // namespace vardex::office

// Exported workbooks read by real programs: python3 openpyxl for what the file
// holds, LibreOffice Calc (headless) for how a spreadsheet application shows it,
// converted to PDF and read back with poppler's pdftotext.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

namespace verdan_test {

// Runs `argv` (no shell) and waits for it; its standard output goes to `out`
// when given, its standard error to `err` when given. The exit status, or -1
// when the program could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr, std::string* err = nullptr);

// The first worksheet of a workbook as openpyxl reads it: {"sheets", "gridlines",
// "rows": [[{"v","t","fill","font","size","bold","color","wrap","border"}...]...],
// "widths": {"A": w...}, "heights": {"1": h...}}; null when it cannot be read.
Json::Value ReadWorkbook(const std::string& path);

// Converts workbooks to PDF with one start of LibreOffice Calc: the PDF of
// "dir/name.xlsx" is "outDir/name.pdf". LibreOffice keeps its profile in
// `profileDir`. False with `error` set when the conversion failed.
bool ConvertToPdf(const std::vector<std::string>& workbooks, const std::string& outDir, const std::string& profileDir,
                  std::string& error);

// The text of a PDF: "-layout" keeps the lines as laid out on the page;
// "-bbox-layout" gives the blocks, lines and words with their boxes.
std::string PdfText(const std::string& pdf, const std::string& mode = "-layout");

}  // namespace verdan_test

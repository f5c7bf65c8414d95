// The securities file: UTF-8 CSV, one security a line.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/Log.h"
#include "host/Securities.h"
#include "host/SysKit.h"

namespace Quillon {
namespace Host {

const char* const kSecuritiesCsvHeader = "code,name,market,kind,table,id";

namespace {

// Splits one CSV line. Quoted fields may hold commas and doubled quotes; false for
// an unterminated quote or text after a closing quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
  // Fields are read left to right, each either quoted or plain; for example a,"b,""c",d gives a,
  // b,"c and d. A trailing comma, as in a,, yields a final empty field, because the loop runs once
  // more after the last comma.
  fields.clear();
  std::string cur;
  size_t i = 0;
  for (;;) {
    cur.clear();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            cur += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cur += line[i++];
      }
      // After a closing quote only a comma or the end of the line may follow, so "ab"c is rejected
      // rather than merged.
      if (i < line.size() && line[i] != ',') return false;
    } else {
      while (i < line.size() && line[i] != ',') cur += line[i++];
    }
    fields.push_back(cur);
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

bool ParseInt(const std::string& s, long lo, long hi, long& out) {
  // Eleven characters is enough for any signed 32-bit value, such as -2147483648; longer text is
  // refused before strtol sees it.
  if (s.empty() || s.size() > 11) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
  // strtol takes leading blanks and a plus sign; the file has neither.
  if (s[0] != '-' && (s[0] < '0' || s[0] > '9')) return false;
  out = v;
  return true;
}

std::string CsvField(const std::string& s) {
  // Only fields holding a comma or quote are wrapped; say "hi" is written as "say ""hi""", which
  // SplitCsvLine reads back unchanged.
  if (s.find_first_of(",\"") == std::string::npos) return s;
  return "\"" + Text::ReplaceAll(s, "\"", "\"\"") + "\"";
}

}  // namespace

std::string BareCode(const std::string& code) {
  // The split is at the last dot, so A.B.C gives A.B, and a code with no dot gives an empty
  // string.
  size_t dot = code.rfind('.');
  return dot == std::string::npos ? std::string() : code.substr(0, dot);
}

bool IsValidSecurity(const SecurityRecord& r, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  // The table is checked first because it indexes kMarketTableSuffix just below.
  if (r.table < 0 || r.table >= kMarketTableCount) return fail("table out of range");
  if (r.market < 0 || r.market > 255 || r.kind < 0 || r.kind > 255) return fail("market or kind out of range");
  if (r.id <= 0) return fail("id not positive");
  size_t dot = r.code.rfind('.');
  if (dot == std::string::npos || dot == 0) return fail("code without suffix");
  if (r.code.compare(dot + 1, std::string::npos, kMarketTableSuffix[r.table]) != 0)
    return fail("suffix does not match the table");
  // The value of dot equals the byte length of the part before the suffix, so the suffix does not
  // count toward kMaxCodeBytes.
  if (dot > kMaxCodeBytes) return fail("code too long");
  for (size_t i = 0; i < dot; ++i) {
    unsigned char c = (unsigned char)r.code[i];
    // The test runs on single bytes, so UTF-8 bytes at 0x80 and above are allowed.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ',' || c == '"' || c == ' ')
      return fail("bad character in code");
  }
  return true;
}

void ParseSecuritiesCsv(const std::string& textIn, std::vector<SecurityRecord>& out, std::vector<int>* badLines) {
  out.clear();
  if (badLines) badLines->clear();
  std::string text = textIn;
  // A leading UTF-8 byte order mark is dropped so that it cannot spoil the header match or the
  // first code.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  std::set<std::string> codes;
  std::set<int32_t> ids;
  std::vector<std::string> f;
  bool first = true;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++lineNo;
    // CRLF endings are accepted by trimming the carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped but still counted, so reported line numbers match the file.
    if (Text::Trim(line).empty()) continue;
    if (first) {
      first = false;
      // Only the first non-blank line is compared with the header, ignoring case; if it differs,
      // it is parsed as data.
      if (Text::EqualsNoCase(Text::Trim(line), kSecuritiesCsvHeader)) continue;
    }

    std::string why;
    SecurityRecord r;
    long market = 0, kind = 0, table = 0, id = 0;
    if (!SplitCsvLine(line, f)) {
      why = "bad quoting";
    } else if (f.size() != 6) {
      why = "not six fields";
    } else if (!ParseInt(f[2], 0, 255, market) || !ParseInt(f[3], 0, 255, kind) ||
               !ParseInt(f[4], 0, kMarketTableCount - 1, table) || !ParseInt(f[5], 1, INT32_MAX, id)) {
      why = "bad number";
    } else {
      r.code = f[0];
      r.name = f[1];
      r.market = (int)market;
      r.kind = (int)kind;
      r.table = (int)table;
      r.id = (int32_t)id;
      if (IsValidSecurity(r, &why)) {
        // The first line with a given code or id wins, and later repeats are reported and dropped.
        if (codes.count(r.code))
          why = "code repeated";
        else if (ids.count(r.id))
          why = "id repeated";
      } else if (why.empty()) {
        why = "invalid";
      }
    }
    if (!why.empty()) {
      TavChartLog::LogWarning("[Securities::Load] skipped line %d: %s", lineNo, why.c_str());
      if (badLines) badLines->push_back(lineNo);
      continue;
    }
    // Only accepted records enter the sets, so a rejected line never blocks a later line with the
    // same code or id.
    codes.insert(r.code);
    ids.insert(r.id);
    out.push_back(std::move(r));
  }
}

bool LoadSecuritiesFile(const std::string& path, std::vector<SecurityRecord>& out, std::vector<int>* badLines) {
  std::string text;
  // Only a read failure returns false; bad lines still give true, with the skipped lines listed in
  // badLines.
  if (!Path::ReadFile(path, text)) {
    out.clear();
    if (badLines) badLines->clear();
    return false;
  }
  ParseSecuritiesCsv(text, out, badLines);
  return true;
}

bool WriteSecuritiesFile(const std::string& path, const std::vector<SecurityRecord>& records) {
  std::string text = kSecuritiesCsvHeader;
  text += "\n";
  for (const SecurityRecord& r : records) {
    // A newline in a code or name would break the one-record-per-line format, so the whole write
    // is refused before anything is written.
    if (r.code.find_first_of("\r\n") != std::string::npos || r.name.find_first_of("\r\n") != std::string::npos)
      return false;
    text += CsvField(r.code) + "," + CsvField(r.name) + "," + std::to_string(r.market) + "," + std::to_string(r.kind) +
            "," + std::to_string(r.table) + "," + std::to_string(r.id) + "\n";
  }
  return Path::WriteFileAtomic(path, text);
}

std::string SecuritiesFilePath(const std::string& home) {
  // A separator is added to home if it lacks one, so both home and home/ give the same path.
  return Path::Make("%sconfig/securities.csv", Path::WithTrailingSeparator(home).c_str());
}

}  // namespace Host
}  // namespace Quillon

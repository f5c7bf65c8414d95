/*
 * Builds the HTML pages the services answer with. HtmlPage wraps a body in a document that carries
 * one shared inline stylesheet, and sets the reply to be sent raw as UTF-8 HTML. HtmlTable
 * collects rows of HtmlCell values: the Text, Caption and Number helpers escape their text, while
 * Markup passes it through unchanged. FormFields and UrlComponent decode and encode URL-encoded
 * form data with cpprest's uri helpers.
 */
#include "services/HtmlPage.h"

#include <cpprest/uri.h>

#include "host/SysKit.h"

namespace Quillon {
namespace Services {
namespace Html {

using Quillon::Text::EscapeHtml;

namespace {

// td.n right-aligns the cells that Number makes, with digits of equal width so that columns of
// figures line up.
const char* const kStyle =
    "body{font-family:'Noto Sans CJK SC','Microsoft YaHei',sans-serif;margin:24px;color:#222;background:#fff}"
    "h1{font-size:22px;margin:0 0 6px}h2{font-size:16px;margin:22px 0 8px;border-bottom:1px solid #ddd;"
    "padding-bottom:4px}table{border-collapse:collapse;font-size:14px}"
    "th,td{border:1px solid #e2e2e2;padding:5px 10px;text-align:left}th{background:#f4f6f8;font-weight:normal;"
    "color:#555}td.n{text-align:right;font-variant-numeric:tabular-nums}.tag{display:inline-block;"
    "font-size:12px;color:#fff;background:#d4502b;border-radius:3px;padding:1px 6px;margin-left:8px;"
    "vertical-align:middle}.note{color:#777;font-size:13px}a{color:#1a5fb4;text-decoration:none}"
    "a:hover{text-decoration:underline}form.inline{display:inline;margin:0}input[type=text]{font-size:14px;"
    "padding:4px 6px;border:1px solid #c8c8c8;border-radius:3px;width:180px}button{font-size:13px;"
    "padding:4px 12px;border:1px solid #c8c8c8;border-radius:3px;background:#f5f5f5;cursor:pointer}"
    ".msg{padding:6px 10px;background:#eef5fc;border:1px solid #c4dcf3;border-radius:3px}"
    ".msg.err{background:#fdf0ec;border-color:#f1c4b6}";

}  // namespace

std::string UrlComponent(const std::string& text) { return web::uri::encode_data_string(text); }

std::map<std::string, std::string> FormFields(const std::string& body) {
  // Form encoding writes a space as '+'. It is replaced before decoding, so an encoded "%2B" still
  // comes out as '+'.
  std::string text = body;
  for (char& c : text)
    if (c == '+') c = ' ';
  std::map<std::string, std::string> fields;
  // A field given twice keeps its last value.
  for (const auto& kv : web::uri::split_query(text)) fields[web::uri::decode(kv.first)] = web::uri::decode(kv.second);
  return fields;
}

void HtmlPage(ServiceReply& reply, int status, const std::string& title, const std::string& body) {
  reply.status = status;
  reply.raw = true;
  reply.contentType = "text/html; charset=utf-8";
  // The title is escaped, but body goes in as given, so callers must escape any text they put into
  // it.
  reply.rawBody = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
                  "</title><style>" + kStyle + "</style></head><body>\n" + body + "</body></html>\n";
}

HtmlCell Text(const std::string& text) { return {EscapeHtml(text), "td", nullptr}; }
HtmlCell Caption(const std::string& text) { return {EscapeHtml(text), "th", nullptr}; }
HtmlCell Number(const std::string& text) { return {EscapeHtml(text), "td", "n"}; }
// Unlike the other helpers, the html is not escaped.
HtmlCell Markup(std::string html) { return {std::move(html), "td", nullptr}; }

// With captions, the head row goes into a thead and a tbody is opened for the rows that Row adds;
// Html closes it. Without captions there is neither.
HtmlTable::HtmlTable(const std::vector<std::string>& captions) : head_(!captions.empty()) {
  if (!head_) return;
  std::vector<HtmlCell> cells;
  for (const std::string& c : captions) cells.push_back(Caption(c));
  html_ = "<thead>" + RowHtml(cells) + "</thead><tbody>\n";
}

HtmlTable& HtmlTable::Row(const std::vector<HtmlCell>& cells) {
  html_ += RowHtml(cells) + "\n";
  return *this;
}

std::string HtmlTable::Html() const {
  return head_ ? "<table>" + html_ + "</tbody></table>\n" : "<table>\n" + html_ + "</table>\n";
}

std::string HtmlTable::RowHtml(const std::vector<HtmlCell>& cells) {
  std::string row = "<tr>";
  for (const HtmlCell& c : cells) {
    // The class attribute is written only when cls is not null; among these helpers only Number
    // sets one.
    row += std::string("<") + c.tag + (c.cls ? std::string(" class=\"") + c.cls + "\"" : std::string()) + ">";
    row += c.html + "</" + c.tag + ">";
  }
  return row + "</tr>";
}

}  // namespace Html
}  // namespace Services
}  // namespace Quillon

// Web pages of the sample services: one page frame and stylesheet, tables built a
// row at a time, links and form fields. Every text put into a page goes through
// EscapeHtml; every value put into a link is percent-encoded first.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/Router.h"

namespace Quillon {
namespace Services {
namespace Html {

// A value put into a link: everything but the unreserved characters percent-encoded.
std::string UrlComponent(const std::string& text);

// The fields of a form sent as application/x-www-form-urlencoded ("+" is a space).
std::map<std::string, std::string> FormFields(const std::string& body);

// Replies with a whole page: the title (escaped) and the body (ready markup).
void HtmlPage(ServiceReply& reply, int status, const std::string& title, const std::string& body);

// One cell of an HTML table: markup made here from escaped parts.
struct HtmlCell {
  std::string html;
  const char* tag;  // "th" or "td"
  const char* cls;  // class attribute, null for none
};
// A text cell (escaped), a caption cell, a number cell and a cell of ready markup.
HtmlCell Text(const std::string& text);
HtmlCell Caption(const std::string& text);
HtmlCell Number(const std::string& text);
HtmlCell Markup(std::string html);

// An HTML table built a row at a time: with captions it has a head row of them and
// a body; a field is a row of a caption and its value.
class HtmlTable {
 public:
  explicit HtmlTable(const std::vector<std::string>& captions = {});
  HtmlTable& Row(const std::vector<HtmlCell>& cells);
  HtmlTable& Field(const std::string& name, const std::string& value) { return Row({Caption(name), Text(value)}); }
  std::string Html() const;

 private:
  static std::string RowHtml(const std::vector<HtmlCell>& cells);

  bool head_;
  std::string html_;
};

}  // namespace Html
}  // namespace Services
}  // namespace Quillon

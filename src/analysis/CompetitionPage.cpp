/*
 * Builds one self-contained HTML page that lists companies, each with a text section, and writes
 * it to disk. The page's script searches the list, opens a company page and inserts a section into
 * a report held on a server. BuildCompetitionPage joins fixed template pieces in document order:
 * head, library tags, style, header, one block per company, dialogs, script. It fills their
 * printf-style slots, and ScriptString, SectionHtml and DisplayCode shape each value for the place
 * it lands. CompetitionReportPaths supplies the script's list of report types, and
 * WriteCompetitionPage stores the finished string as a separate step.
 */
#include "analysis/CompetitionPage.h"

#include <cstdio>

#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CompetitionDataAnalysis {

using Quillon::Text::EscapeHtml;

namespace {

// Opening of the document up to the title. The head is left open so that BuildCompetitionPage can
// append the script and stylesheet tags after it; kStyle closes it.
const char* const kHead = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<title>竞争分析</title>
)HTML";

// Page styles, followed by the close of the head and the open of the body. The .hit rule colours
// the title of a search match. A line height of 24px under a 72px cap shows three lines of a
// section, and .content.open, switched by setOpen, lifts the cap.
const char* const kStyle = R"HTML(<style>
* { margin: 0; padding: 0; box-sizing: border-box; }
body { font-family: "微软雅黑", "Microsoft YaHei", sans-serif; font-size: 14px; color: #333; background: #f6f6f6; }
#app { padding: 12px 20px; }
.header { display: flex; align-items: center; justify-content: space-between; height: 44px; }
.header .total { font-size: 14px; color: #666; }
.header .totalNum { color: #238be0; font-weight: bold; margin: 0 4px; }
.searchBox { position: relative; width: 320px; }
.searchInput { width: 100%; height: 32px; padding: 0 56px 0 10px; border: 1px solid #dcdfe6; border-radius: 4px; outline: none; }
.searchInput:focus { border-color: #238be0; }
.searchBox .searchIcon, .searchBox .clearIcon { position: absolute; top: 9px; cursor: pointer; color: #999; font-style: normal; }
.searchBox .searchIcon { right: 10px; }
.searchBox .clearIcon { right: 32px; }
.companyItem { background: #fff; border: 1px solid #e6e6e6; border-radius: 4px; margin: 10px 0; padding: 10px 14px; }
.companyItem .title { display: flex; align-items: center; height: 30px; }
.companyItem .title a.link { color: #333; text-decoration: none; cursor: pointer; flex: 1; }
.companyItem .title a.link:hover { color: #238be0; }
.companyItem .title.hit a.link, .companyItem .title.hit .name, .companyItem .title.hit .symbol { color: #f00; }
.companyItem .name { font-weight: bold; margin-right: 8px; }
.companyItem .symbol { font-weight: bold; color: #666; }
.companyItem .bSpan { color: #238be0; cursor: pointer; margin-left: 16px; }
.companyItem .addReport { color: #238be0; cursor: pointer; margin-left: 16px; }
.companyItem .content { line-height: 24px; color: #555; max-height: 72px; overflow: hidden; }
.companyItem .content.open { max-height: none; }
.el-message { display: none; position: fixed; top: 20px; left: 50%; transform: translateX(-50%); min-width: 200px;
  padding: 10px 16px; background: #edf2fc; border: 1px solid #ebeef5; border-radius: 4px; color: #909399; z-index: 3000; }
.reportList li { list-style: none; padding: 8px 4px; border-bottom: 1px solid #eee; cursor: pointer; }
.reportList li:hover { color: #238be0; }
.treeNode { flex: 1; display: flex; align-items: center; justify-content: space-between; padding-right: 8px; }
.treeNode .plus { color: #238be0; font-weight: bold; cursor: pointer; padding: 0 6px; }
.dialogFooter { text-align: right; margin-top: 12px; }
</style>
</head>
<body>
)HTML";

// Takes one %d, the company count. It opens the #app root that the script mounts and the v-pre
// company list. kDialogs closes the list at its start and the root at its end.
const char* const kHeader = R"HTML(<div id="app">
<div class="header">
<div class="total">共<span class="totalNum">%d</span>家企业相关资料</div>
<div class="searchBox">
<input class="searchInput" type="text" v-model="searchKey" placeholder="请输入证券名称或证券代码" @keyup.enter="searchKeyResult">
<i class="clearIcon el-icon-circle-close" title="清除" @click="searchKey = ''"></i>
<i class="searchIcon el-icon-search" title="搜索" @click="searchKeyResult"></i>
</div>
</div>
<div class="companyList" v-pre>
)HTML";

// One block per company with six %s slots in order: the code as a script string for jumpToLink,
// the name, the shown code, then the code and the name as script strings for addReport_btn, and
// finally the section markup. The handlers are plain onclick attributes calling the global app,
// because the v-pre list is not compiled as a template.
const char* const kCompany = R"HTML(<div class="companyItem">
<div class="title"><a class="link" onclick="app.jumpToLink(%s, event)"><span class="name">%s</span><span class="symbol">%s</span></a><span class="bSpan" data-state="0" onclick="app.toggleItem(this)">展开&gt;&gt;</span><a class="addReport" onclick="app.addReport_btn(%s, %s)">插入报告</a></div>
<div class="content"><p>%s</p></div>
</div>
)HTML";

// Closes the company list, then holds the parts the view-model controls. These are the report list
// dialog, which switches to the report tree when treeVisible is set, and the new-report name form.
// Its last tag closes #app.
const char* const kDialogs = R"HTML(</div>
<div class="el-message"></div>
<el-dialog title="报告列表" :visible.sync="reportListVisible" width="520px" class="reportDialog">
<div v-if="!treeVisible">
<ul class="reportList">
<li v-for="item in reportList" :key="item.name" @click="oneReportList(item.name)">{{ item.name }}</li>
</ul>
<div class="dialogFooter"><el-button type="primary" size="small" class="newReportBtn" @click="addReport">新建报告</el-button></div>
</div>
<div v-else>
<el-tree :data="treeData" node-key="guid" default-expand-all :expand-on-click-node="false" :props="treeProps">
<span class="treeNode" slot-scope="{ node, data }"><span class="nodeTitle">{{ data.title }}</span><span class="plus" @click.stop="append(node, data)">+</span></span>
</el-tree>
<div class="dialogFooter">
<el-button size="small" class="backBtn" @click="treeVisible = false">返回上一级</el-button>
<el-button type="primary" size="small" class="okBtn" @click="reportListVisible = false">确 定</el-button>
</div>
</div>
</el-dialog>
<el-dialog title="新建报告" :visible.sync="newReportVisible" width="400px" class="newReportDialog">
<el-input v-model="newReportName" placeholder="请输入报告名称" class="newReportName"></el-input>
<div class="dialogFooter">
<el-button size="small" @click="newReportVisible = false">取 消</el-button>
<el-button type="primary" size="small" class="newReportOk" @click="addNameClick">确 定</el-button>
</div>
</el-dialog>
</div>
)HTML";

// The view-model. Values are substituted as script string literals.
const char* const kScriptHead = R"HTML(<script>
var app = new Vue({
  el: '#app',
  data: {
    reportTypes: [
%s    ],
    userid: '',
    currentType: '',
    currentCode: '',
    currentName: '',
    currentReport: '',
    searchKey: '',
    reportList: [],
    treeData: [],
    treeProps: { children: 'children', label: 'title' },
    reportListVisible: false,
    treeVisible: false,
    newReportVisible: false,
    newReportName: ''
  },
  methods: {
    guid: function () {
      function s4() { return Math.floor((1 + Math.random()) * 0x10000).toString(16).substring(1); }
      return s4() + s4() + '-' + s4() + '-' + s4() + '-' + s4() + '-' + s4() + s4() + s4();
    },
    notice: function (text) {
      $('.el-message').stop(true, true).text(text).css('opacity', 1).show().delay(800).fadeOut(2500);
    },
    toggleItem: function (span) {
      var open = $(span).attr('data-state') !== '1';
      this.setOpen($(span).closest('.companyItem'), open);
    },
    setOpen: function (item, open) {
      item.find('.bSpan').attr('data-state', open ? '1' : '0').text(open ? '收起>>' : '展开>>');
      item.find('.content').toggleClass('open', open);
    },
    jumpToLink: function (code, event) {
      if (event && event.stopPropagation) event.stopPropagation();
      var r = (Math.random() * 10 + 100).toFixed(2);
      var page = 'http://' + %s + '/verdoNew/companybgc.html?userid=' + this.userid + '&symbol=' + code;
      window.open('http://quillon.chrome.function?fun=cmd_jumpurl&' +
                  encodeURI('name=(' + r + ')' + '企业背景&url=') + encodeURIComponent(page));
    },
    searchKeyResult: function () {
      var key = $.trim(this.searchKey || '').replace(/[\s'"<>\\]/g, '').toLowerCase();
      if (!key) { this.notice('请输入搜索关键词'); return; }
      var self = this, first = null;
      $('.companyItem').each(function () {
        var item = $(this), title = item.find('.title');
        var text = (title.find('.name').text() + ' ' + title.find('.symbol').text()).toLowerCase();
        var hit = text.indexOf(key) >= 0;
        title.toggleClass('hit', hit);
        self.setOpen(item, hit);
        if (hit && !first) first = item;
      });
      if (!first) { this.notice('无相关搜索结果'); return; }
      $('html, body').stop(true).animate({ scrollTop: first.offset().top - 10 }, 500);
    },
    getURL_1: function (path) {
      var release = %s;
      var debug = %s;
      return release + path;
    },
    post: function (path, body, done) {
      var self = this;
      $.ajax({ url: this.getURL_1(path), type: 'POST', contentType: 'application/json; charset=utf-8',
               dataType: 'json', data: JSON.stringify(body) })
        .done(function (res) {
          if (res && res.code === 0) done(res);
          else self.notice((res && res.message) || '请求失败');
        })
        .fail(function () { self.notice('网络请求失败'); });
    },
    typePath: function () {
      for (var i = 0; i < this.reportTypes.length; i++)
        if (this.reportTypes[i].name === this.currentType) return this.reportTypes[i].url;
      return '';
    },
    addReport_btn: function (code, name) {
      var self = this;
      this.currentCode = code;
      this.currentName = name;
      this.post('/sx-api/API/getReport', { userid: this.userid }, function (res) {
        self.reportList = res.data || [];
        self.treeVisible = false;
        self.reportListVisible = true;
      });
    },
    oneReportList: function (name) {
      var self = this;
      this.post('/sx-api/API/getReport', { userid: this.userid, name: name }, function (res) {
        self.currentReport = name;
        self.treeData = (res.data && res.data.tree) || [];
        self.treeVisible = true;
      });
    },
    append: function (node, data) {
      var self = this;
      var child = {
        title: '竞争分析_' + this.currentName,
        type: 'date',
        guid: this.guid(),
        data: {
          url: this.typePath(),
          pattern: 'CompetitionAnalysis',
          param: [{ filed: 'symbol', value: [this.currentCode] }, { filed: 'name', value: this.currentName }]
        }
      };
      if (!data.children) this.$set(data, 'children', []);
      data.children.push(child);
      this.post('/sx-api/API/insertReport', { userid: this.userid, name: this.currentReport, tree: this.treeData },
                function () { self.notice('节点添加成功'); });
    },
    addReport: function () {
      this.newReportName = '';
      this.newReportVisible = true;
    },
    addNameClick: function () {
      var name = $.trim(this.newReportName || '');
      if (!name) { this.notice('请输入报告名称'); return; }
      this.addReportApi(name);
    },
    addReportApi: function (name) {
      var self = this, d = new Date();
      function pad(n) { return n < 10 ? '0' + n : '' + n; }
      var time = d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()) + ' ' +
                 d.getHours() + ':' + d.getMinutes() + ':' + d.getSeconds();
      this.post('/sx-api/API/insertReport', { userid: this.userid, name: name, time: time, tree: [] }, function () {
        self.newReportVisible = false;
        self.notice('报告创建成功');
        self.addReport_btn(self.currentCode, self.currentName);
      });
    }
  }
});
app.userid = %s;
app.currentType = %s;
</script>
</body>
</html>
)HTML";

// Single-argument form of the library formatter, used for the path templates, each of which has
// exactly one %s.
std::string Format(const char* fmt, const std::string& a) { return Quillon::Text::Format(fmt, a.c_str()); }

}  // namespace

// Built once on first call, so callers get a reference that stays valid for the life of the
// program. The seven entries become the script's reportTypes. There, typePath matches an entry's
// name against currentType to pick the path stored in an inserted node, or returns '' when no name
// matches.
const std::vector<CompetitionReportPath>& CompetitionReportPaths() {
  static const std::vector<CompetitionReportPath> paths = {
      {"发展趋势", "/ehr-interface/API/Development"}, {"竞争格局", "/ehr-interface/API/JZGJ"},
      {"经营风险", "/ehr-interface/API/JYFX"},        {"主业及商业模式", "/ehr-interface/API/ZYMS"},
      {"核心竞争力", "/ehr-interface/API/HXJZL"},     {"近期经营情况", "/ehr-interface/API/JQJY"},
      {"未来发展展望", "/ehr-interface/API/WLZW"},
  };
  return paths;
}

// Walks the text byte by byte, so multi-byte UTF-8 passes through unchanged except for the two
// line-separator sequences. Each listed byte becomes a \xNN escape, which the script engine reads
// as the same character. For example, a'b</ comes out as 'a\x27b\x3C\x2F'. Apart from the two
// enclosing quotes, the output holds no quote, angle bracket, ampersand or slash of its own.
std::string ScriptString(const std::string& text) {
  std::string out = "'";
  char buf[8];
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = (unsigned char)text[i];
    // U+2028 and U+2029 end a line in older script engines.
    if (c == 0xE2 && i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80 &&
        ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9)) {
      out += (unsigned char)text[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    // Control bytes, DEL and the characters that matter to HTML or to the literal's quoting are
    // escaped. The '/' is included so that a </script> sequence cannot form in the output.
    if (c < 0x20 || c == '\\' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '&' || c == '/' || c == 0x7F) {
      // buf holds the four characters of \xNN plus the terminator. Since c is at most 0xFF, two
      // hex digits always suffice.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  out += "'";
  return out;
}

// Example with literal backslash sequences: a\r\n\r\nb\nc first shrinks to a\r\nb\nc, then renders
// as a<br/>b<br/>c. Each piece between breaks is HTML-escaped on its own, so the <br/> tags added
// here are never escaped.
std::string SectionHtml(const std::string& text) {
  const std::string s = Quillon::Text::ReplaceAll(text, "\\r\\n\\r\\n", "\\r\\n");
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = 0;
    // The four-character \r\n is tested before \n; otherwise its \r would stay in the text and
    // only the \n would become a break. Near the end, where fewer characters remain, compare
    // simply reports a mismatch.
    if (s.compare(i, 4, "\\r\\n") == 0)
      len = 4;
    else if (s.compare(i, 2, "\\n") == 0)
      len = 2;
    // Not a break: advance one character and keep the current segment open.
    if (!len) {
      ++i;
      continue;
    }
    // start marks the first character after the previous break, so each segment is escaped exactly
    // once.
    out += EscapeHtml(s.substr(start, i - start)) + "<br/>";
    i += len;
    start = i;
  }
  // Appends the tail after the last break, or the whole text when there is no break; an empty
  // input gives an empty string.
  out += EscapeHtml(s.substr(start));
  return out;
}

std::string DisplayCode(const std::string& code) {
  // A code is shown as is only when it contains a dot, such as 000001.SZ; otherwise the fixed
  // label is shown.
  return code.find('.') == std::string::npos ? std::string("路演企业") : code;
}

std::string BuildCompetitionPage(const CompetitionPageInput& in) {
  std::string html = kHead;
  // Escaped because the path lands inside src and href attribute values.
  const std::string home = EscapeHtml(in.home);
  // The home ends in its separator; "%s/config" keeps its shape without doubling it.
  std::string base = home;
  while (!base.empty() && base.back() == '/') base.pop_back();
  for (const char* script :
       {"%s/config/jsAndCss/vue.min.js", "%s/config/jsAndCss/jquery2.1.4.min.js", "%s/config/jsAndCss/element-ui.js"})
    html += "<script src=\"file://" + Format(script, base) + "\"></script>\n";
  for (const char* sheet : {"%s/config/iconfont/iconfont.css", "%s/config/jsAndCss/element-ui.css"})
    html += "<link rel=\"stylesheet\" href=\"file://" + Format(sheet, base) + "\">\n";
  html += kStyle;
  // The cast matches the %d slot, since size() is unsigned and may be wider than int.
  html += Quillon::Text::Format(kHeader, (int)in.companies.size());
  for (const CompetitionCompany& c : in.companies) {
    // The code is made into a script literal once, then HTML-escaped where it sits inside an
    // onclick attribute. The browser decodes entities in an attribute before the script runs.
    const std::string code = ScriptString(c.code);
    html += Quillon::Text::Format(kCompany, EscapeHtml(code).c_str(), EscapeHtml(c.name).c_str(),
                                  EscapeHtml(DisplayCode(c.code)).c_str(), EscapeHtml(code).c_str(),
                                  EscapeHtml(ScriptString(c.name)).c_str(), SectionHtml(c.text).c_str());
  }
  // Closes the company list before the dialogs are added.
  html += kDialogs;
  std::string types;
  // Each type becomes an object literal with a trailing comma, filling the reportTypes array whose
  // closing bracket the template supplies.
  for (const CompetitionReportPath& p : CompetitionReportPaths())
    types += "      { name: " + ScriptString(p.name) + ", url: " + ScriptString(p.path) + " },\n";
  // The six script slots in order are: the report types, the web host used by jumpToLink, the
  // release and debug bases read by getURL_1, then the user id and the selected type assigned to
  // app after it is created. Every value except the prebuilt types goes through ScriptString, so
  // each lands as a quoted literal.
  html += Quillon::Text::Format(kScriptHead, types.c_str(), ScriptString(in.webDomain).c_str(),
                                ScriptString(in.releaseBase).c_str(), ScriptString(in.debugBase).c_str(),
                                ScriptString(in.userId).c_str(), ScriptString(in.currentType).c_str());
  return html;
}

// Returns false without writing when the parent folders cannot be created; otherwise it returns
// the result of the atomic write.
bool WriteCompetitionPage(const std::string& path, const std::string& html) {
  if (!Quillon::Path::CreateDirectories(Quillon::Path::Parent(path))) return false;
  return Quillon::Path::WriteFileAtomic(path, html);
}

}  // namespace CompetitionDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon

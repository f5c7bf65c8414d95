// Writes the seed inputs of the fuzz targets: replies of the sample services to
// the requests the module makes (one file per reply), plus small examples of the
// file formats and addresses the module reads. Usage: fuzz_seed_corpus <corpus dir>
#include <cpprest/http_client.h>
#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/SysKit.h"
#include "services/SampleServices.h"

namespace {

// One request to send to the sample services. The reply body becomes the seed file called name,
// inside the folder named after target.
struct Seed {
  const char* target;
  const char* name;
  // Only the first character is checked: a method starting with 'P' is sent as POST, anything else
  // as GET.
  const char* method;
  const char* path;  // with query
  // An empty string means no body is set on the request.
  const char* body;  // JSON text (POST)
};

// Entries that share a target need distinct names, because WriteSeed opens each file by target
// folder and name, and a later entry would replace an earlier file with the same name.
const Seed kReplies[] = {
    {"fuzz_logon", "logon", "POST", "/sx-api/API/sxLogon",
     R"({"user":"analyst01","password":"x","ip":"127.0.0.1","identifiy":"00-00"})"},
    {"fuzz_authority", "user", "POST", "/sx-api/API/sxGetAuthority", R"({"userid":"analyst01","session":"s"})"},
    {"fuzz_authority", "menu", "GET", "/sx-api/API/getLimit_v2?userid=analyst01", ""},
    {"fuzz_frame_menu", "menu", "POST", "/sx-api/API/sxGetMenu", R"({"group":"standard"})"},
    {"fuzz_classification", "tagtree", "POST", "/ehr-interface/API/returnJzhTree", R"({"name":"标签分类"})"},
    {"fuzz_classification", "newblock", "GET", "/cache/newblock/BK0001.json", ""},
    {"fuzz_competitor", "competitors", "POST", "/sx-api/Competitor/getCompetitors", R"({"userid":"analyst01"})"},
    {"fuzz_report_reply", "batch", "POST", "/ehr-interface/Test/PostTestApi",
     R"({"userid":"analyst01","symbol":["600000.sh","600030.sh","00001.hk"],"index":{"guid":"guid-a","valuetype":4}})"},
    {"fuzz_index_search", "nodepath", "POST", "/ehr-interface/sxAPI/getNodepath", R"({"key":"营业","sectionid":"1"})"},
    {"fuzz_index_search", "treelist", "POST", "/ehr-interface/sxAPI/treeList", R"({"nodename":"","sectionid":"1"})"},
    {"fuzz_report_plan", "list", "POST", "/ehr-interface/sxAPI/listPlan", R"({"userid":"analyst01"})"},
    {"fuzz_report_plan", "selectone", "POST", "/ehr-interface/sxAPI/selectOne", R"({"userid":"analyst01","name":"p"})"},
    {"fuzz_report_plan", "save", "POST", "/ehr-interface/sxAPI/savePlan",
     R"({"userid":"analyst01","name":"p","plan":"{}"})"},
    {"fuzz_my_index", "getplan", "POST", "/sx-api/API/getPlan", R"({"userid":"analyst01"})"},
    {"fuzz_competition_reply", "info", "POST", "/ehr-interface/companalysis/info",
     R"({"stockids":["600000.sh","00001.hk","RS0001"],"type":1})"},
    {"fuzz_competition_reply", "badtype", "POST", "/ehr-interface/companalysis/info", R"({"stockids":[],"type":9})"},
    {"fuzz_index_tree", "root", "POST", "/ehr-interface/sxAPI/treeList", R"({"userid":"analyst01","sectionid":"1"})"},
    {"fuzz_index_tree", "folders", "POST", "/ehr-interface/sxAPI/treeList",
     R"({"userid":"analyst01","sectionid":"100001"})"},
    {"fuzz_index_tree", "indicators", "POST", "/ehr-interface/sxAPI/treeList",
     R"({"userid":"analyst01","sectionid":"100002"})"},
    {"fuzz_index_tree", "unknown", "POST", "/ehr-interface/sxAPI/treeList",
     R"({"userid":"analyst01","sectionid":"7"})"},
    {"fuzz_analysis_reply", "analysis", "POST", "/ehr-interface/API/Analysis",
     R"({"symbol":["600000.sh","600030.sh","00001.hk"],"field":[],"name":"市值"})"},
    {"fuzz_analysis_reply", "valuation", "POST", "/ehr-interface/API/ValuationAnalysis",
     R"({"symbol":["600000.sh","600030.sh","00001.hk"],"field":[],"name":"账面权益"})"},
};

// Formats read from files and web pages.
const std::pair<const char*, const char*> kFiles[] = {
    {"fuzz_profile",
     "[Verdan]\r\nLogonAPIUrl=http://"
     "127.0.0.1\r\nLogonAPIPort=8080\r\ngroup=standard\r\n[Domain]\r\nWeb=web.example.cn\r\n"},
    {"fuzz_keyboard_files", "期货:F\r\n香港股票:H\r\n沪深:A\r\n"},
    {"fuzz_keyboard_files", "600000,浦发银行,PFYH,1\r\n00001,长和,CH,2\r\n"},
    {"fuzz_menu_files", "沪深行情;1;2\r\n港股行情;3;4;#FF0000\r\n全球指数;1;2;3;4\r\n"},
    {"fuzz_menu_files", "沪深行情;k1\r\n报表;\r\n 数据分析 ; k2 ;x\r\n"},
    {"fuzz_pseudo_url",
     "http://quillon.chrome.function/openurl?url=https%3A%2F%2Fweb.example.cn%2Fa%3Fb%3D1&name=%E6%8A%A5%E8%A1%A8"},
    {"fuzz_pseudo_url", "http://quillon.chrome.function/opencompany?code=600000.sh&type=1#top"},
    {"fuzz_pseudo_url", "https://web.example.cn:8443/页面/index.html?x=1+2&y=%20"},
};

// Creates the corpus directory and the target's subfolder before opening the file. mkdir results
// are ignored, so folders that already exist are fine, and a folder that could not be made shows
// up only as the stream failing. Returns whether the stream is still good after the write.
bool WriteSeed(const std::string& dir, const std::string& target, const std::string& name, const std::string& data) {
  mkdir(dir.c_str(), 0755);
  const std::string folder = dir + "/" + target;
  mkdir(folder.c_str(), 0755);
  // Binary mode keeps the bytes exactly as given, with no newline translation, so CRLF in the file
  // samples reaches the fuzzers unchanged.
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out << data;
  return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a usage error. Exit code 1 marks a failure to start the services or to write
  // or fetch some seed.
  if (argc < 2) {
    fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  Quillon::Services::SampleServices services;
  if (!services.Start({})) {
    fprintf(stderr, "cannot start the sample services\n");
    return 1;
  }
  web::http::client::http_client client(services.BaseUrl());
  int written = 0, failed = 0;
  for (const Seed& s : kReplies) {
    try {
      // A request with an empty body, such as the GET entries, goes out with no content type or
      // body set.
      web::http::http_request rq(s.method[0] == 'P' ? web::http::methods::POST : web::http::methods::GET);
      rq.set_request_uri(s.path);
      if (*s.body) rq.set_body(std::string(s.body), "application/json");
      // Blocks until the reply arrives and keeps the body whatever the HTTP status. Transport
      // errors throw and are counted as failures in the catch below.
      web::http::http_response rp = client.request(rq).get();
      std::vector<unsigned char> bytes = rp.extract_vector().get();
      std::string body(bytes.begin(), bytes.end());
      if (!WriteSeed(dir, s.target, s.name, body))
        ++failed;
      else
        ++written;
      // Menu and batch replies are also written gzip-compressed under the gzip target, so that
      // fuzzer starts from real compressed bodies with the same name as the plain seed.
      if (std::string(s.target) == "fuzz_frame_menu" || std::string(s.target) == "fuzz_report_reply") {
        WriteSeed(dir, "fuzz_gzip", s.name, gzcompress(body));  // the same reply as a gzip body
        ++written;
      }
    } catch (const std::exception& e) {
      fprintf(stderr, "%s %s: %s\n", s.method, s.path, e.what());
      ++failed;
    }
  }
  // File seeds are numbered by their position across kFiles, so two samples of one target never
  // share a name. For example, the two keyboard samples become file1 and file2.
  int n = 0;
  for (const auto& f : kFiles) {
    if (WriteSeed(dir, f.first, "file" + std::to_string(n++), f.second))
      ++written;
    else
      ++failed;
  }
  services.Stop();
  printf("%d seeds written under %s, %d failed\n", written, dir.c_str(), failed);
  // Nonzero if any request or file write failed, even when other seeds were written.
  return failed ? 1 : 0;
}

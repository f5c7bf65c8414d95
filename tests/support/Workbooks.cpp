/*
 * Runs outside programs to inspect exported workbooks. RunProgram spawns a command without a
 * shell, collects its standard output and error through pipes, and returns its exit status.
 * ReadWorkbook, ConvertToPdf and PdfText all go through RunProgram, so a program that fails to
 * start or exits nonzero gives a null Json value, false, or an empty string. ReadWorkbook writes
 * an openpyxl script and parses the JSON it prints; ConvertToPdf converts a batch with one soffice
 * run and then checks each expected PDF; PdfText reads a PDF's text from pdftotext's standard
 * output.
 */
#include "support/Workbooks.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

extern char** environ;

namespace verdan_test {

namespace {

// F_OK tests only that the path exists, not whether it can be read or run.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  // posix_spawnp needs args[0] as the program to look up, so an empty argv has nothing to run.
  if (argv.empty()) return -1;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the raw pipe ends out of the child; dup2 clears close-on-exec on the copies at
  // 1 and 2, so only those survive the exec.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // Standard input comes from /dev/null, so a child that reads input gets end-of-file at once.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or reads would never see end-of-file and the loop below
  // would not end after the child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  // Both pipes are drained together so that neither fills up and blocks the child.
  std::string sink[2];
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int openPipes = 2;
  // When spawning failed (rc != 0) the loop is skipped; the read ends are still closed and -1 is
  // returned.
  while (rc == 0 && openPipes > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up with no data left makes read return 0, which retires that pipe below.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sink[i].append(buf, (size_t)n);
      } else {
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  // Output is handed back even when the program exits nonzero.
  if (out) *out = sink[0];
  if (err) *err = sink[1];
  if (rc != 0) return -1;
  int status = 0;
  // waitpid reaps the child; a child killed by a signal has no exit status, so it gives -1.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script reads only the first worksheet. A fill colour is given only when a fill type is set,
// a font colour only when it is an RGB colour, and the border is the left edge's colour. Heights
// cover only rows with an explicit height, and "normal" is the workbook's first font.
Json::Value ReadWorkbook(const std::string& path) {
  const std::string script =
      "import json,sys,openpyxl\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "ws=wb.worksheets[0]\n"
      "out={'sheets':wb.sheetnames,'gridlines':ws.sheet_view.showGridLines,'rows':[],'widths':{},'heights':{}}\n"
      "for row in ws.iter_rows():\n"
      "  r=[]\n"
      "  for c in row:\n"
      "    r.append({'v':c.value,'t':c.data_type,'fill':c.fill.fgColor.rgb if c.fill.fill_type else None,\n"
      "      'font':c.font.name,'size':c.font.sz,'bold':bool(c.font.b),\n"
      "      'color':c.font.color.rgb if c.font.color is not None and c.font.color.type=='rgb' else None,\n"
      "      'wrap':bool(c.alignment.wrap_text),'border':c.border.left.color.rgb if c.border.left.style else None})\n"
      "  out['rows'].append(r)\n"
      "for k,d in ws.column_dimensions.items(): out['widths'][k]=d.width\n"
      "for k,d in ws.row_dimensions.items():\n"
      "  if d.ht is not None: out['heights'][str(k)]=d.ht\n"
      "out['normal']={'font':wb._fonts[0].name,'size':wb._fonts[0].sz}\n"
      "print(json.dumps(out))\n";
  // The script goes beside the workbook as path + ".py", so that directory must be writable.
  const std::string scriptPath = path + ".py";
  {
    std::ofstream f(scriptPath);
    if (!f) return Json::Value();
    f << script;
  }
  // Debian's python3 carries python3-openpyxl; another python3 earlier in PATH may not.
  const std::string python = Exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::string text;
  // A nonzero exit, such as openpyxl being missing or the file being unreadable, yields a null
  // value.
  if (RunProgram({python, scriptPath, path}, &text) != 0) return Json::Value();
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

bool ConvertToPdf(const std::vector<std::string>& workbooks, const std::string& outDir, const std::string& profileDir,
                  std::string& error) {
  std::vector<std::string> argv = {"soffice",      "-env:UserInstallation=file://" + profileDir,
                                   "--headless",   "--norestore",
                                   "--convert-to", "pdf",
                                   "--outdir",     outDir};
  // All workbooks go in one invocation, so LibreOffice starts once for the batch.
  for (const auto& w : workbooks) argv.push_back(w);
  std::string out, err;
  const int status = RunProgram(argv, &out, &err);
  if (status != 0) {
    error = status < 0 ? "LibreOffice (soffice) could not be started; scripts/setup.sh installs libreoffice-calc-nogui"
                       : "soffice exited with " + std::to_string(status) + ": " + err;
    return false;
  }
  // soffice can exit 0 without writing a file, so each expected PDF is checked. "dir/report.xlsx"
  // becomes "report.xlsx", then "report", then outDir/report.pdf. With no slash or no dot,
  // find_last_of gives npos, and the whole string is kept at that step.
  for (const auto& w : workbooks) {
    std::string name = w.substr(w.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    if (!Exists(outDir + "/" + name + ".pdf")) {
      error = "no PDF for " + w + ": " + out + err;
      return false;
    }
  }
  return true;
}

std::string PdfText(const std::string& pdf, const std::string& mode) {
  std::string text;
  // The output file "-" sends the text to standard output, where RunProgram captures it.
  if (RunProgram({"pdftotext", mode, "-enc", "UTF-8", pdf, "-"}, &text) != 0) return std::string();
  return text;
}

}  // namespace verdan_test

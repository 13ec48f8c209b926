// Running tclsh 8.6 as the peer of a benchmark in the same run: the input text goes to a file
// the script reads into $text, the work is timed by `time` inside the script (so start-up and
// reading the input are not counted), and the benchmark reports both times and their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

inline std::string QdTclTempPath(const std::string &name) {
  return "/tmp/qd_tcl_peer_" + std::to_string(getpid()) + "_" + name;
}

inline void QdTclWriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `setup` (procedures the work calls, say) and then times one run of `work`, with the
// input in $text (bytes read as ISO-8859-1). Seconds per run, or -1 when tclsh is not there;
// the answer is kept per key, so each benchmark size runs tclsh once.
inline double QdTclSeconds(const std::string &key, const std::string &input,
                           const std::string &setup, const std::string &work) {
  static std::map<std::string, double> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string data_path = QdTclTempPath(key + ".txt");
  std::string script_path = QdTclTempPath(key + ".tcl");
  QdTclWriteFile(data_path, input);
  QdTclWriteFile(script_path, "set f [open {" + data_path +
                                  "} r]\nfconfigure $f -translation binary -encoding iso8859-1\n"
                                  "set text [read $f]\nclose $f\n" +
                                  setup + "\nputs [lindex [time {" + work + "} 1] 0]\n");
  double seconds = -1;
  if (FILE *pipe = popen(("tclsh8.6 " + script_path + " 2>/dev/null").c_str(), "r")) {
    double microseconds = 0;
    if (fscanf(pipe, "%lf", &microseconds) == 1) seconds = microseconds / 1e6;
    pclose(pipe);
  }
  remove(data_path.c_str());
  remove(script_path.c_str());
  cache[key] = seconds;
  return seconds;
}

inline double QdTclSeconds(const std::string &key, const std::string &input,
                           const std::string &work) {
  return QdTclSeconds(key, input, "", work);
}

// Our time per iteration, tclsh's time for the same work, and "ratio" = ours / tclsh's.
inline void QdReportVsTcl(benchmark::State &state, double ours_total, double tcl) {
  double ours = ours_total / static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours * 1e3;
  if (tcl > 0) {
    state.counters["tclsh_ms"] = tcl * 1e3;
    state.counters["ratio"] = ours / tcl;
  }
}

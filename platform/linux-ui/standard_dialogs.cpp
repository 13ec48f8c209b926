// Filter lists, the initial path, the answers and the custom colours of the standard dialogs
// (see standard_dialogs.h).
#include "platform/linux-ui/standard_dialogs.h"

#include <stdio.h>
#include <sys/stat.h>

#include "platform/linux-system/linux_system.h"

namespace {

// Turns a dialog call into a request for the installed host and the host's answer into a reply.
// The file and folder calls all end in QdUiDialogRun(), which splits the initial path, expands the
// filter list, runs the host and joins the chosen paths. The host, the stop test and the custom
// colours are process-wide state without a lock. The headless host at the end answers from a
// single queue shared by file and colour dialogs, so answers must be queued in the order the
// dialogs will run.
constexpr char kCancel[] = "Cancel";
constexpr char kAllFilesFromText[] = "All Files (*.*)";
constexpr char kAllFilesFromTypes[] = "All Files";
constexpr char kAnyPattern[] = "*.*";

// Null until QdUiDialogsGetHost() is first called or a host is installed.
std::unique_ptr<QdUiDialogHost> gHost;
bool (*gStopTest)() = nullptr;

// The custom colours of the colour chooser, for the process.
QdUiRgb gCustomColors[16] = {};

// Every piece between separators; an empty text has none.
std::vector<std::string> SplitAt(const std::string &text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(separator, at);
    // Empty pieces are kept: "a,,b" gives "a", "" and "b", and a final separator adds one empty
    // piece.
    pieces.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return pieces;
    at = end + 1;
  }
}

bool IsNothing(const std::vector<std::string> &pieces) {
  return pieces.empty() || (pieces.size() == 1 && pieces[0].empty());
}

bool IsFolder(const std::string &path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts; a path that cannot be examined does
  // not.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t Cancelled(int32_t code, QdUiDialogReply *r_reply) {
  // The code passes through unchanged, so a user's cancel (0) and a host error share the result
  // and differ in the return value.
  r_reply->result = kCancel;
  return code;
}

}  // namespace

std::string QdUiDialogFilterFromText(const std::string &text) {
  if (text.empty()) return std::string(kAllFilesFromText) + '\0' + kAnyPattern + '\0';
  std::string list = text;
  // A lone "*.txt" becomes "*.txt", zero, "*.txt", zero. This looks at the text before the loop
  // below turns its separators into zeros.
  if (text.find_first_of("\r\n,") == std::string::npos) list += '\0' + text;
  list += '\0';
  for (char &c : list)
    if (c == '\n' || c == '\r' || c == ',') c = '\0';
  return list;
}

std::string QdUiDialogFilterFromTypes(const std::vector<std::string> &types) {
  std::string list;
  // "Images|png,jpg" becomes "Images", zero, "*.png;*.jpg", zero. Fields after the second are
  // ignored.
  for (const std::string &type : types) {
    const std::vector<std::string> fields = SplitAt(type, '|');
    if (IsNothing(fields)) continue;
    // Ends the previous type's pattern, which is left open so that further extensions can be
    // joined to it; the last one is closed on return.
    if (!list.empty()) list += '\0';
    list += fields[0];
    const std::vector<std::string> extensions =
        fields.size() > 1 ? SplitAt(fields[1], ',') : std::vector<std::string>();
    // Reached by "Any" as well as "Any|", since splitting an empty field gives no pieces.
    if (IsNothing(extensions)) {
      list += '\0';
      list += kAnyPattern;
      continue;
    }
    for (size_t i = 0; i < extensions.size(); ++i) {
      list += i == 0 ? '\0' : ';';
      list += "*." + extensions[i];
    }
  }
  // The extra zero forms an empty item, where QdUiDialogSplitFilter() stops, so it adds no type.
  if (list.empty()) return std::string(kAllFilesFromTypes) + '\0' + kAnyPattern + '\0' + '\0';
  return list + '\0';
}

std::vector<QdUiFileType> QdUiDialogSplitFilter(const std::string &list) {
  std::vector<std::string> items;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\0', at);
    std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (item.empty()) break;
    items.push_back(std::move(item));
    // A last item without its closing zero is still taken.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // Rounds up, so an odd count keeps its last label with an empty pattern: 3 items make 2 types.
  std::vector<QdUiFileType> types((items.size() + 1) / 2);
  for (size_t i = 0; i < items.size(); ++i)
    (i % 2 == 0 ? types[i / 2].label : types[i / 2].pattern) = items[i];
  return types;
}

void QdUiDialogSplitInitialPath(const std::string &initial, bool save,
                                bool (*is_folder)(const std::string &path), std::string *r_folder,
                                std::string *r_name) {
  r_folder->clear();
  r_name->clear();
  if (initial.empty()) return;
  // Comes first, because the tests below know only the forward slash. The length does not change,
  // so `path[0]` exists.
  std::string path = QdUiDialogPathToEngine(initial);
  if (path[0] == '/') {
    // Folding drops a final slash, which tells a folder from a file name here.
    const bool final_slash = path.size() > 1 && path.back() == '/';
    path = QdOsFoldPath(path);
    if (final_slash && path != "/") path += '/';
  }
  // An existing folder wins even when saving, and then no name is proposed.
  if (is_folder(path)) {
    *r_folder = path;
    return;
  }
  const size_t slash = path.rfind('/');
  // Saving to "/data/out/pic.png" proposes "pic.png" and, if "/data/out" exists, starts there. A
  // path that ends in a slash proposes no name, and opening never does.
  if (save) {
    if (slash == std::string::npos)
      *r_name = path;
    else if (slash + 1 < path.size())
      *r_name = path.substr(slash + 1);
  }
  if (slash != std::string::npos && is_folder(path.substr(0, slash)))
    *r_folder = path.substr(0, slash);
}

int32_t QdUiDialogRun(const std::string &prompt, const std::string &filter_list,
                      const std::string &initial, uint32_t options, void *owner,
                      QdUiDialogReply *r_reply) {
  QdUiFileDialogRequest request;
  request.prompt = prompt;
  request.options = options;
  request.owner = owner;
  // Copied per request, so a test installed later does not reach a dialog already running.
  request.stop = gStopTest;
  std::string folder;
  QdUiDialogSplitInitialPath(initial, (options & kQdUiDialogSave) != 0, IsFolder, &folder,
                             &request.initial_name);
  // A folder that cannot be resolved ends the call with code 14 before the host is asked.
  if (!QdOsResolveNativePath(folder, &request.initial_folder)) return Cancelled(14, r_reply);
  // Left empty for folders, which also keeps a type label out of the reply below.
  if ((options & kQdUiDialogFolder) == 0) request.types = QdUiDialogSplitFilter(filter_list);

  std::vector<std::string> paths;
  uint32_t type = 0;
  const int32_t code = QdUiDialogsGetHost()->runFileDialog(request, &paths, &type);
  // No paths with code 0 is the user's cancel. In both cases `answer` stays unset, which tells
  // them from a choice.
  if (code != 0 || paths.empty()) return Cancelled(code, r_reply);
  std::string answer;
  for (const std::string &path : paths) {
    // Separates paths without a newline after the last one.
    if (!answer.empty()) answer += '\n';
    answer += QdUiDialogPathToEngine(path);
  }
  r_reply->answer = std::move(answer);
  // The type counts from 1, so 2 picks `types[1]`; 0 or a number past the list leaves the result
  // unset.
  if ((options & kQdUiDialogWithTypes) != 0 && type >= 1 && type <= request.types.size())
    r_reply->result = request.types[type - 1].label;
  return 0;
}

int32_t QdUiDialogAnswerFile(const std::string &prompt, const std::string &filter,
                             const std::string &initial, uint32_t options, void *owner,
                             QdUiDialogReply *r_reply) {
  return QdUiDialogRun(prompt, QdUiDialogFilterFromText(filter), initial, options, owner, r_reply);
}

int32_t QdUiDialogAskFile(const std::string &prompt, const std::string &filter,
                          const std::string &initial, uint32_t options, void *owner,
                          QdUiDialogReply *r_reply) {
  // Asking for a file differs from answering one by the save bit alone.
  return QdUiDialogAnswerFile(prompt, filter, initial, options | kQdUiDialogSave, owner, r_reply);
}

int32_t QdUiDialogAnswerFileWithTypes(const std::string &prompt,
                                      const std::vector<std::string> &types,
                                      const std::string &initial, uint32_t options, void *owner,
                                      QdUiDialogReply *r_reply) {
  return QdUiDialogRun(prompt, QdUiDialogFilterFromTypes(types), initial,
                       options | kQdUiDialogWithTypes, owner, r_reply);
}

int32_t QdUiDialogAskFileWithTypes(const std::string &prompt, const std::vector<std::string> &types,
                                   const std::string &initial, uint32_t options, void *owner,
                                   QdUiDialogReply *r_reply) {
  return QdUiDialogAnswerFileWithTypes(prompt, types, initial, options | kQdUiDialogSave, owner,
                                       r_reply);
}

int32_t QdUiDialogAnswerFolder(const std::string &prompt, const std::string &initial,
                               uint32_t options, void *owner, QdUiDialogReply *r_reply) {
  // The filter list can be empty because a run with the folder bit does not read it.
  return QdUiDialogRun(prompt, std::string(), initial, options | kQdUiDialogFolder, owner, r_reply);
}

bool QdUiDialogAnswerColor(const QdColor &initial, void *owner, bool *r_chosen, QdColor *r_color) {
  // Keeps the high byte: 0xABCD becomes 0xAB.
  const QdUiRgb start = {uint8_t(initial.red >> 8), uint8_t(initial.green >> 8),
                         uint8_t(initial.blue >> 8)};
  QdUiRgb chosen = {};
  *r_chosen = QdUiDialogsGetHost()->runColorDialog(start, gCustomColors, owner, &chosen);
  // `r_color` is written only for a choice. Multiplying by 257 repeats the byte, so 0xAB becomes
  // 0xABAB and 255 becomes the full 65535.
  if (*r_chosen)
    *r_color = QdColor{uint16_t(chosen.red * 257), uint16_t(chosen.green * 257),
                       uint16_t(chosen.blue * 257)};
  // True even after a cancel; `r_chosen` carries the outcome.
  return true;
}

void QdUiDialogGetCustomColors(QdColor r_colors[16]) {
  // Components come out unwidened: a stored 200 is returned as 200, where the colour chooser's
  // answer would hold 51400.
  for (int i = 0; i < 16; ++i)
    r_colors[i] = QdColor{gCustomColors[i].red, gCustomColors[i].green, gCustomColors[i].blue};
}

void QdUiDialogSetCustomColors(const QdColor colors[16]) {
  for (int i = 0; i < 16; ++i)
    gCustomColors[i] = QdUiRgb{uint8_t(colors[i].red >> 8), uint8_t(colors[i].green >> 8),
                               uint8_t(colors[i].blue >> 8)};
}

std::string QdUiDialogPathToEngine(const std::string &path) {
  std::string engine = path;
  // Replacing single bytes suits UTF-8, where the backslash byte never occurs inside a longer
  // character.
  for (char &c : engine)
    if (c == '\\') c = '/';
  return engine;
}

QdUiDialogHost *QdUiDialogsGetHost() {
  // Created on first use, so the result is never null. The pointer holds until another host is
  // set.
  if (gHost == nullptr) gHost = std::make_unique<QdUiHeadlessDialogs>();
  return gHost.get();
}

void QdUiDialogsSetHost(std::unique_ptr<QdUiDialogHost> host) {
  // Destroys the previous host with its queue and records. Passing null brings back a fresh
  // headless host at the next request.
  gHost = std::move(host);
}

void QdUiDialogsSetStopTest(bool (*stop)()) {
  gStopTest = stop;
}

QdUiHeadlessDialogs::Answer QdUiHeadlessDialogs::take() {
  // A default answer has no paths, no colour and failure 0, which both dialogs report as a cancel.
  if (answers_.empty()) return Answer();
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

int32_t QdUiHeadlessDialogs::runFileDialog(const QdUiFileDialogRequest &request,
                                           std::vector<std::string> *r_paths, uint32_t *r_type) {
  file_requests_.push_back(request);
  // The record outlives the call, so it does not keep a pointer to an owner that may be gone by
  // then.
  file_requests_.back().owner = nullptr;
  Answer answer = take();
  // A failure leaves `r_paths` and `r_type` unwritten. A colour queued here by mistake has no
  // paths and reads as a cancel.
  if (answer.failure != 0) return answer.failure;
  *r_paths = std::move(answer.paths);
  *r_type = answer.type;
  return 0;
}

bool QdUiHeadlessDialogs::runColorDialog(QdUiRgb initial, const QdUiRgb custom[16], void *owner,
                                         QdUiRgb *r_color) {
  color_requests_.push_back(initial);
  Answer answer = take();
  // Queued files, cancels and failures all lack a colour, so each uses up its turn and reads as
  // nothing chosen.
  if (!answer.color) return false;
  *r_color = *answer.color;
  return true;
}

void QdUiHeadlessDialogs::runErrorDialog(const std::string &title, const std::string &text,
                                         void *owner) {
  // Takes no queued answer, so an error message does not shift the answers meant for later
  // dialogs.
  fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  fflush(stderr);
}

void QdUiHeadlessDialogs::queueFiles(std::vector<std::string> paths, uint32_t type) {
  Answer answer;
  answer.paths = std::move(paths);
  answer.type = type;
  answers_.push_back(std::move(answer));
}

void QdUiHeadlessDialogs::queueColor(QdUiRgb color) {
  Answer answer;
  answer.color = color;
  answers_.push_back(std::move(answer));
}

void QdUiHeadlessDialogs::queueCancel() {
  answers_.push_back(Answer());
}

void QdUiHeadlessDialogs::queueFailure(int32_t code) {
  Answer answer;
  // Should not be 0, which runFileDialog() would treat as a cancel.
  answer.failure = code;
  answers_.push_back(std::move(answer));
}

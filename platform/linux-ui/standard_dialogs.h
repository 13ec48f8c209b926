// The standard dialogs: open, save and folder choosers and the colour chooser, shown by a
// dialog host (GTK on a display; headless, answering from a queue, without one). This file
// holds what does not depend on the host: the filter lists built from filter texts and file
// types, the split of the initial path into a folder and a file name, the answers in engine
// form, and the 16 custom colours of the colour chooser, which live for the process.
#pragma once

#include <stdint.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/graphics.h"

// Dialog options, bits of one integer.
enum : uint32_t {
  kQdUiDialogSheet = 0x1,  // no effect here
  kQdUiDialogMultiple = 0x2,
  kQdUiDialogWithTypes = 0x4,  // report the chosen type's label
  kQdUiDialogSave = 0x8,
  kQdUiDialogFolder = 0x10,
};

// Filter lists: label and pattern items, each followed by a zero character; a pattern may hold
// several wildcards separated by ";".
// From a filter text: items separated by commas or line ends; a text with neither serves as
// label and pattern. Empty gives "All Files (*.*)" with "*.*".
std::string QdUiDialogFilterFromText(const std::string &text);
// From type descriptions "label|ext,ext|..."; no extensions give "*.*".
std::string QdUiDialogFilterFromTypes(const std::vector<std::string> &types);

struct QdUiFileType {
  std::string label;
  std::string pattern;
};
// The (label, pattern) pairs of a filter list, up to its first empty item.
std::vector<QdUiFileType> QdUiDialogSplitFilter(const std::string &list);

// What a file dialog shows; texts UTF-8, paths native.
struct QdUiFileDialogRequest {
  std::string prompt;               // the dialog's title bar
  std::vector<QdUiFileType> types;  // none when selecting a folder
  std::string initial_folder;
  std::string initial_name;  // save dialogs only
  uint32_t options = 0;
  void *owner = nullptr;  // the layer host of the owner window on a GTK display, or null
  // Asked while the dialog waits: when it answers true (the engine is quitting) the dialog
  // ends as cancelled. Null never stops it.
  bool (*stop)() = nullptr;
};

// 8-bit components.
struct QdUiRgb {
  uint8_t red, green, blue;
  bool operator==(const QdUiRgb &other) const = default;
};

class QdUiDialogHost {
 public:
  virtual ~QdUiDialogHost() = default;
  // Runs the dialog modally. 0 when it ran: `r_paths` holds the chosen paths in order (none
  // when the user cancelled) and `r_type` the 1-based index of the chosen type (0 for none).
  // Any other value is the host's error code for a dialog that could not be shown.
  virtual int32_t runFileDialog(const QdUiFileDialogRequest &request,
                                std::vector<std::string> *r_paths, uint32_t *r_type) = 0;
  // True with `r_color` when a colour was chosen; `custom` offers the 16 custom colours.
  virtual bool runColorDialog(QdUiRgb initial, const QdUiRgb custom[16], void *owner,
                              QdUiRgb *r_color) = 0;
  // Shows an error message (UTF-8) modally over the owner and returns once it is dismissed.
  virtual void runErrorDialog(const std::string &title, const std::string &text,
                              void *owner) = 0;
};

// Without a display: each dialog takes the oldest queued answer, and cancels when none is
// queued. Tests queue answers and read what the dialogs were asked.
class QdUiHeadlessDialogs : public QdUiDialogHost {
 public:
  int32_t runFileDialog(const QdUiFileDialogRequest &request, std::vector<std::string> *r_paths,
                        uint32_t *r_type) override;
  bool runColorDialog(QdUiRgb initial, const QdUiRgb custom[16], void *owner,
                      QdUiRgb *r_color) override;
  // Nobody could read it: the message goes to the standard error stream as one line.
  void runErrorDialog(const std::string &title, const std::string &text, void *owner) override;

  // Paths (native) and the chosen type; no paths answers as a cancel.
  void queueFiles(std::vector<std::string> paths, uint32_t type = 1);
  void queueColor(QdUiRgb color);
  void queueCancel();
  // A dialog that fails to show, with the error code.
  void queueFailure(int32_t code);
  const std::vector<QdUiFileDialogRequest> &getFileRequests() const { return file_requests_; }
  const std::vector<QdUiRgb> &getColorRequests() const { return color_requests_; }

 private:
  struct Answer {
    std::vector<std::string> paths;
    uint32_t type = 0;
    std::optional<QdUiRgb> color;
    int32_t failure = 0;
  };
  Answer take();

  std::deque<Answer> answers_;
  std::vector<QdUiFileDialogRequest> file_requests_;
  std::vector<QdUiRgb> color_requests_;
};

// The host the dialogs use: the headless one until a display installs its own.
QdUiDialogHost *QdUiDialogsGetHost();
void QdUiDialogsSetHost(std::unique_ptr<QdUiDialogHost> host);
// The test every file dialog's request carries as its `stop`.
void QdUiDialogsSetStopTest(bool (*stop)());

// What a file or folder dialog gave: the answer (chosen paths in engine form, one per line)
// when one was chosen, and the result (the chosen type's label with types, "Cancel" when the
// user cancelled or the dialog failed).
struct QdUiDialogReply {
  std::optional<std::string> answer;
  std::optional<std::string> result;
};

// The file dialogs; the initial path is an engine path. 0 when the dialog ran, else the host's
// error code (the result is then "Cancel"). The title is not shown; the prompt is the dialog's
// title bar.
int32_t QdUiDialogAnswerFile(const std::string &prompt, const std::string &filter,
                             const std::string &initial, uint32_t options, void *owner,
                             QdUiDialogReply *r_reply);
int32_t QdUiDialogAskFile(const std::string &prompt, const std::string &filter,
                          const std::string &initial, uint32_t options, void *owner,
                          QdUiDialogReply *r_reply);
int32_t QdUiDialogAnswerFileWithTypes(const std::string &prompt,
                                      const std::vector<std::string> &types,
                                      const std::string &initial, uint32_t options, void *owner,
                                      QdUiDialogReply *r_reply);
int32_t QdUiDialogAskFileWithTypes(const std::string &prompt, const std::vector<std::string> &types,
                                   const std::string &initial, uint32_t options, void *owner,
                                   QdUiDialogReply *r_reply);
int32_t QdUiDialogAnswerFolder(const std::string &prompt, const std::string &initial,
                               uint32_t options, void *owner, QdUiDialogReply *r_reply);
// The runner behind the file operations.
int32_t QdUiDialogRun(const std::string &prompt, const std::string &filter_list,
                      const std::string &initial, uint32_t options, void *owner,
                      QdUiDialogReply *r_reply);
// The initial folder and file name the runner starts from (native paths); `is_folder` tells
// whether a path names an existing folder.
void QdUiDialogSplitInitialPath(const std::string &initial, bool save,
                                bool (*is_folder)(const std::string &path), std::string *r_folder,
                                std::string *r_name);

// The colour chooser: `r_chosen` tells whether a colour was chosen; the colour's 8-bit
// components are widened by 257. The initial colour gives the high byte of each component.
bool QdUiDialogAnswerColor(const QdColor &initial, void *owner, bool *r_chosen, QdColor *r_color);
// The 16 custom colours, each component an 8-bit value in its 16-bit field; all black at
// start.
void QdUiDialogGetCustomColors(QdColor r_colors[16]);
// Keeps the high byte of each component of the 16 colours.
void QdUiDialogSetCustomColors(const QdColor colors[16]);
// A copy with every backslash replaced by a forward slash.
std::string QdUiDialogPathToEngine(const std::string &path);

// The host on a GTK display: GtkFileChooserNative for files and folders, GtkColorChooserDialog
// for colours (gtk_dialogs.cpp). GTK must be initialised.
std::unique_ptr<QdUiDialogHost> QdGtkDialogsCreate();

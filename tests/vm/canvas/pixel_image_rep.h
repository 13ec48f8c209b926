// Image representations for the canvas's tests and fuzz target, standing in for the images
// library's: pixel representations that convert their bytes from the format when first locked
// (missing bytes give opaque black, an unknown format transparent black), files that exist only
// in a table of paths and sizes (one representation per path), encoded data that never
// decodes, and paths resolved against a stack file and a current folder that the test sets.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "vm/canvas/canvas.h"

// Backs the canvas's two service interfaces with plain in-memory state that a test can fill in and
// inspect. The create calls hand the caller a representation with one reference, retain and
// release keep the count, and the last release deletes it. Geometry, metadata and pixels are then
// answered from the fields of that representation. The path services build their answers by
// joining strings and never touch the disk. QdTestImageScope owns one of each and points the
// canvas's globals at them, so it has to exist before the canvas code under test runs.
struct QdCanvasImageRep {
  uint32_t references = 1;
  enum Kind { kPixels, kFile, kEncoded, kVector } kind = kPixels;
  uint32_t width = 0, height = 0;
  int32_t format = 3;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> frame;
  std::string path;
  bool has_density = false;
  double density = 0;
};

class QdTestImageServices : public QdCanvasImageServices {
 public:
  struct File {
    uint32_t width, height;
    bool has_density;
    double density;
  };
  std::map<std::string, File> files;
  // Entries hold no reference of their own. release erases the entry before the representation is
  // deleted, so createForFile cannot find a dead one.
  std::map<std::string, QdCanvasImageRep *> shared;  // one representation per path, weak
  // Goes up in make and down in the last release, so a value above zero after a test's clean-up
  // means a reference was leaked.
  int live = 0;
  bool refuse_metadata = false;

  bool createForFile(QdStringRef path, QdCanvasImageRep **r_rep) override {
    const std::string text = QdStringGetCString(path);
    auto file = files.find(text);
    if (file == files.end()) return false;
    auto found = shared.find(text);
    if (found != shared.end()) {
      // The caller gets a reference of its own to the existing representation. Size and density
      // were copied when it was first made, so later edits to files don't reach it while it lives.
      retain(found->second);
      *r_rep = found->second;
      return true;
    }
    auto *rep = make(QdCanvasImageRep::kFile);
    rep->width = file->second.width;
    rep->height = file->second.height;
    rep->has_density = file->second.has_density;
    rep->density = file->second.density;
    rep->path = text;
    shared[text] = rep;
    *r_rep = rep;
    return true;
  }
  bool createFromData(QdDataRef data, QdCanvasImageRep **r_rep) override {
    const uint8_t *bytes = QdDataGetBytePtr(data);
    const uint32_t length = QdDataGetLength(data);
    // The length is tested first so that memcmp never reads past the end of short data. Both kinds
    // made here refuse geometry and bitmaps.
    const bool vector = length > 2 && memcmp(bytes, "ZTD", 3) == 0;
    auto *rep = make(vector ? QdCanvasImageRep::kVector : QdCanvasImageRep::kEncoded);
    rep->bytes.assign(bytes, bytes + length);
    *r_rep = rep;
    return true;
  }
  bool createWithPixels(QdDataRef data, uint32_t width, uint32_t height, int32_t format,
                        bool premultiplied, QdCanvasImageRep **r_rep) override {
    auto *rep = make(QdCanvasImageRep::kPixels);
    rep->width = width;
    rep->height = height;
    rep->format = format;
    rep->has_density = true;
    rep->density = 72;
    rep->bytes.assign(QdDataGetBytePtr(data), QdDataGetBytePtr(data) + QdDataGetLength(data));
    *r_rep = rep;
    return true;
  }
  void retain(QdCanvasImageRep *rep) override { rep->references++; }
  void release(QdCanvasImageRep *rep) override {
    if (rep == nullptr || --rep->references != 0) return;
    // Pixel and encoded representations have no path, and so nothing to erase from the table.
    if (!rep->path.empty()) shared.erase(rep->path);
    live--;
    delete rep;
  }
  bool getGeometry(QdCanvasImageRep *rep, uint32_t *r_width, uint32_t *r_height) override {
    if (rep->kind == QdCanvasImageRep::kEncoded || rep->kind == QdCanvasImageRep::kVector)
      return false;
    *r_width = rep->width;
    *r_height = rep->height;
    return true;
  }
  bool lockBitmap(QdCanvasImageRep *rep, uint32_t frame, float scale,
                  QdCanvasImageBitmap *r_bitmap) override {
    // A file representation reports a size but has no bits to lock. The scale is ignored, since
    // there is one bitmap per representation.
    if (rep->kind != QdCanvasImageRep::kPixels || frame != 0) return false;
    // Converted on the first lock and kept. Later locks return the same words, and the pointer in
    // the bitmap is good until the representation is deleted.
    if (rep->frame.empty()) convert(rep);
    *r_bitmap = {rep->width, rep->height, rep->width * 4, rep->frame.data(), nullptr};
    return true;
  }
  bool getMetadata(QdCanvasImageRep *rep, QdCanvasImageMetadata *r_metadata) override {
    if (refuse_metadata) return false;
    *r_metadata = {rep->has_density, rep->density};
    return true;
  }

 private:
  QdCanvasImageRep *make(QdCanvasImageRep::Kind kind) {
    auto *rep = new QdCanvasImageRep;
    rep->kind = kind;
    live++;
    return rep;
  }
  // Each 4-byte pixel into a word with alpha in the top byte, then red, green, blue.
  static void convert(QdCanvasImageRep *rep) {
    // Widened before the multiplication, so that large dimensions don't wrap at 32 bits.
    const uint64_t count = uint64_t(rep->width) * rep->height;
    // The fill comes first because the loop stops at the first pixel without all four bytes. A 2
    // by 1 image with 7 bytes converts pixel 0 and leaves pixel 1 at 0xFF000000.
    rep->frame.assign(count, 0xFF000000u);
    for (uint64_t i = 0; i < count && (i + 1) * 4 <= rep->bytes.size(); i++) {
      const uint8_t *p = &rep->bytes[i * 4];
      uint32_t a, r, g, b;
      switch (rep->format) {
        case 0:
          b = p[0], g = p[1], r = p[2], a = p[3];
          break;
        case 1:
          r = p[0], g = p[1], b = p[2], a = p[3];
          break;
        case 2:
          a = p[0], b = p[1], g = p[2], r = p[3];
          break;
        case 3:
          a = p[0], r = p[1], g = p[2], b = p[3];
          break;
        default:
          a = r = g = b = 0;
          break;
      }
      // In format 3 the bytes FF 10 20 30 become 0xFF102030; in format 0 the same colour arrives
      // as 30 20 10 FF.
      rep->frame[i] = a << 24 | r << 16 | g << 8 | b;
    }
    // The loop cleared just those pixels that had bytes. This clears the rest too, which would
    // otherwise stay opaque black.
    if (rep->format < 0 || rep->format > 3) rep->frame.assign(count, 0);
  }
};

class QdTestPathServices : public QdCanvasPathServices {
 public:
  bool has_stack = true;
  std::string stack_folder = "/stacks/";  // empty: the stack has no file
  std::string current_folder = "/current/";
  std::vector<std::string> existing;
  bool module_running = true;
  std::string resources = "/module/resources";

  bool hasDefaultStack() override { return has_stack; }
  bool resolveAgainstDefaultStack(QdStringRef path, QdStringRef *r_path) override {
    // Fails without writing r_path, so callers must test the result before using the string.
    if (stack_folder.empty()) return false;
    return QdStringCreateWithCString((stack_folder + QdStringGetCString(path)).c_str(), r_path);
  }
  bool isAbsolute(QdStringRef path) override {
    return QdStringGetLength(path) > 0 && QdStringGetCharAtIndex(path, 0) == '/';
  }
  bool fileExists(QdStringRef path) override {
    for (const std::string &file : existing)
      if (file == QdStringGetCString(path)) return true;
    return false;
  }
  bool resolveInCurrentFolder(QdStringRef path, QdStringRef *r_path) override {
    return QdStringCreateWithCString((current_folder + QdStringGetCString(path)).c_str(), r_path);
  }
  bool copyResourcesFolder(QdStringRef *r_folder) override {
    // The && keeps a stopped module from creating a string that nobody would release.
    return module_running && QdStringCreateWithCString(resources.c_str(), r_folder);
  }
};

// Installs the two for the life of the object.
class QdTestImageScope {
 public:
  QdTestImageScope() {
    gCanvasImageServices = &images;
    gCanvasPathServices = &paths;
  }
  ~QdTestImageScope() {
    // The destructor body runs before the members are destroyed, so the globals stop pointing at
    // images and paths while both still exist.
    gCanvasImageServices = saved_images_;
    gCanvasPathServices = saved_paths_;
  }
  QdTestImageServices images;
  QdTestPathServices paths;

 private:
  // Member initialisers run before the constructor body, so these two capture the earlier services
  // before the body replaces them. Scopes can therefore nest.
  QdCanvasImageServices *saved_images_ = gCanvasImageServices;
  QdCanvasPathServices *saved_paths_ = gCanvasPathServices;
};

// Reading chunk expressions in tests and resolving their object parts, as a handler would:
// the chunks parsed are owned until the reader goes, and a failed resolution answers its
// error codes and clears them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/chunk.h"
#include "engine/script/handler.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"

class ChunkReader {
 public:
  ~ChunkReader() {
    for (QdExpression *expression : owned_) delete expression;
  }

  QdChunk *read(const std::string &script) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(script.data()),
                                        static_cast<uint32_t>(script.size()),
                                        kQdStringEncodingUTF8, false, &text));
    QdScriptPoint point(nullptr, nullptr, text);
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal) << script;
    owned_.push_back(root);
    auto *chunk = dynamic_cast<QdChunk *>(root);
    EXPECT_NE(chunk, nullptr) << script;
    return chunk;
  }

  // The object the chunk names; false with "no chunk" or "error " and the error list.
  bool find(const std::string &script, QdObjectPtr &r_found, std::string &r_error) {
    QdChunk *chunk = read(script);
    if (chunk == nullptr) {
      r_error = "no chunk";
      return false;
    }
    if (chunk->getObject(ctx, r_found)) return true;
    QdAutoRef<QdStringRef> errors;
    char *chars = nullptr;
    uint32_t count = 0;
    r_error = "error ";
    if (gExecErrors->copyText(&errors) && QdStringConvertToUTF8(errors, &chars, &count))
      r_error.append(chars, count);
    QdMemoryDeallocate(chars);
    gExecErrors->clear();
    ctx.setStatus(kQdExecStatusNormal);
    return false;
  }

  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};

 private:
  std::vector<QdExpression *> owned_;
};

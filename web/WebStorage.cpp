#include "web/WebStorage.h"

#include "web/WebPage.h"

#include <emscripten.h>

#include <filesystem>

namespace ck::web {
namespace {

// clang-format off
// Whether the folder's entries (name, node, size, change time in milliseconds) differ from the last
// look, read from the page's memory file system without a system call: 1 when they do (the first
// look records them), 0 when not, -1 when the folder is not a memory folder. An entry changed
// within the current millisecond may change again unseen in it, so then the next look counts as
// a change too.
EM_JS(int, js_folder_changed, (const char* folder), {
  var path = UTF8ToString(folder);
  var looks = Module.ckFolderLooks || (Module.ckFolderLooks = {});
  var look = looks[path];
  if (!look) {
    var node = null;
    try {
      node = FS.lookupPath(path, {follow: true}).node;
    } catch (e) {
    }
    if (!node || !FS.isDir(node.mode) || !node.contents || typeof node.contents !== "object")
      return -1;
    look = looks[path] = {node: node, sig: null};
  }
  var dir = look.node, sig = "" + dir.timestamp, newest = dir.timestamp || 0;
  for (var name in dir.contents) {
    var entry = dir.contents[name];
    sig += ";" + name + ":" + entry.id + ":" + (entry.usedBytes | 0) + ":" + entry.timestamp;
    if (entry.timestamp > newest) newest = entry.timestamp;
  }
  var changed = sig !== look.sig;
  look.sig = newest >= Date.now() ? null : sig;
  return changed ? 1 : 0;
});
// clang-format on

} // namespace

// Another kind of folder: its entries through the system calls.
std::string StorageWatch::signature() const {
    namespace fs = std::filesystem;
    std::string sig;
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        auto size = it->file_size(e);
        auto when = it->last_write_time(e).time_since_epoch().count();
        sig += it->path().filename().string() + ':' + std::to_string(uint64_t(size)) + ':' +
               std::to_string(int64_t(when)) + ';';
    }
    return sig;
}

void StorageWatch::afterFrame() {
    const int changed = js_folder_changed(m_folder.c_str());
    if (changed >= 0) {
        if (changed > 0 && !m_first) syncStorage();
        m_first = false;
        return;
    }
    std::string now = signature();
    if (m_first) {
        m_first = false;
        m_last = now;
        return;
    }
    if (now == m_last) return;
    m_last = now;
    syncStorage();
}

} // namespace ck::web

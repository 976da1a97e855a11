#include "web/WebStorage.h"

#include "web/WebPage.h"

#include <filesystem>

namespace ck::web {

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

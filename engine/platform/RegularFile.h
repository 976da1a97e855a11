#pragma once
#include <cstddef>
#include <string>

namespace ck {

/// Reads a whole file that comes from outside the program (a settings store, an image in the
/// data folder) without trusting what lies at its name: only a regular file is read, so a
/// link to a device or a FIFO never blocks or streams for ever, and only up to a cap, so a
/// huge or sparse file never takes the memory.
struct RegularFileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Error };
    Status status = Status::Error;
    int error = 0;     // errno of a failed open or read
    size_t size = 0;   // the size found (also when too large)
    unsigned mode = 0; // the file type found (st_mode), to name what is not a regular file
    std::string bytes; // the content when Ok
    bool ok() const { return status == Status::Ok; }
    /// Why it was not read, for a log line ("not a regular file", "9000000 bytes, more than
    /// the 1048576 allowed", the system's error text).
    std::string why(size_t maxBytes) const;
};

RegularFileRead readRegularFile(const std::string& path, size_t maxBytes);

/// Opens `path` for reading only if it is a regular file, without ever blocking (a FIFO or a
/// device is refused at once): a descriptor the caller closes, with `r.size` set, or -1 with
/// `r` saying why.
int openRegularFile(const std::string& path, RegularFileRead& r);

} // namespace ck

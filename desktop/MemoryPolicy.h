#pragma once

namespace ck {

/// Makes freed pictures give their memory back: large blocks (decoded images, scaled copies,
/// frames) are mapped on their own and unmapped when freed, and the threads share two heaps.
/// Left alone, glibc raises its mapping threshold after the first large block is freed, so later
/// pictures come from heaps that do not shrink, and each thread that decodes grows a heap of its
/// own: a whole game then peaks 10 to 15 MB higher. Call first thing, before any thread starts;
/// does nothing off glibc.
void returnFreedPicturesToTheSystem();

} // namespace ck

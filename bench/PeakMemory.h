// The peak resident memory of the running process, as the benchmarks report it.
#pragma once

// The process's own high-water mark (VmHWM) in KiB, or -1 when it cannot be read. Not
// getrusage's ru_maxrss: Linux carries that over from the process that forked the measuring one.
long peakResidentKb();

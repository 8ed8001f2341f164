// The process's local time zone, settled once at start.
#pragma once

// While TZ is unset, the C library looks at /etc/localtime again (a stat, and a read when it
// changed) at every conversion of a local date and time, and a run converts a few for every
// row it reads: on a year of data that was about a third of a server run's time. Naming the
// same default zone in TZ (":/etc/localtime", which the C library and Qt both read as the
// system's zone) keeps what the zone is and lets the library keep it. Call it first in main,
// before any thread starts; a TZ already set is left as it is.
void settleLocalTimeZone();

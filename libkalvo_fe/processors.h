// How many processors the program may run on.
#ifndef KALVO_FE_PROCESSORS_H_
#define KALVO_FE_PROCESSORS_H_

namespace kalvo {

// The processors that this process may be scheduled on (its affinity, not
// only those online), at least 1.
unsigned usable_processors();

}  // namespace kalvo

#endif  // KALVO_FE_PROCESSORS_H_

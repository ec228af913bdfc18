// The costs of box-drawing pieces in the code-page guess (code_page_guess.cc).
#ifndef KALVO_CODE_PAGE_FRAMES_H_
#define KALVO_CODE_PAGE_FRAMES_H_

namespace kalvo {

// The cost, in half bits, of classes a and b (code_pages/code_page_tables.h)
// side by side when one of them is a box-drawing piece; spaced tells whether
// the other character is a space (or the start or end of the text).
int frame_cost(int a, int b, bool spaced);

}  // namespace kalvo

#endif  // KALVO_CODE_PAGE_FRAMES_H_

// ChaCha20 blocks for 32-bit ARM (ARMv7, ARM or Thumb-2), written by hand because GCC spills
// the sixteen words of a block all over the rounds. Fourteen words stay in registers; of row c
// only two at a time, the other two wait on the stack and change places with them twice per
// double round. Rotations are instructions of their own (add, eor, ror per step): an
// emulator pays for a rotation folded into an operand as much as for a separate one, and
// keeping rows unrotated would cost two such rotations per step instead of one.
#include "platform/aead/chacha20_arm.h"

#if defined(TAVAN_CHACHA20_ARM)

// Registers: x0-x7 in r0-r7, two words of row c in r8 and r9, x12-x15 in r10, r11, r12, lr.
// Stack frame (bytes from sp):
//   0  start x0-x9, 40 start x12-x15 (one ldm brings all fourteen in), 56 start x10, x11
//   64 the input block (added to the rounds' result)
//   128 places of x8-x11 while they wait
//   144 out, 148 in, 152 blocks left
//   156 x13-x15 while the output is written
#if defined(__thumb2__)
#define TAVAN_CHACHA20_MODE ".thumb"
#define TAVAN_CHACHA20_FUNC ".thumb_func"
#else
#define TAVAN_CHACHA20_MODE ".arm"
#define TAVAN_CHACHA20_FUNC ""
#endif

__asm__(R"(
  .pushsection .text.tavan_chacha20_blocks_arm,"ax",%progbits
  .syntax unified
  )" TAVAN_CHACHA20_MODE R"(
  .p2align 2
  .global tavan_chacha20_blocks_arm
  .hidden tavan_chacha20_blocks_arm
  .type tavan_chacha20_blocks_arm, %function

  // Two quarter-rounds side by side, each step an addition, an exclusive-or and a rotation.
  .macro tavanQuarters a0, b0, c0, d0, a1, b1, c1, d1
    add \a0, \a0, \b0
    add \a1, \a1, \b1
    eor \d0, \d0, \a0
    eor \d1, \d1, \a1
    ror \d0, \d0, #16
    ror \d1, \d1, #16
    add \c0, \c0, \d0
    add \c1, \c1, \d1
    eor \b0, \b0, \c0
    eor \b1, \b1, \c1
    ror \b0, \b0, #20
    ror \b1, \b1, #20
    add \a0, \a0, \b0
    add \a1, \a1, \b1
    eor \d0, \d0, \a0
    eor \d1, \d1, \a1
    ror \d0, \d0, #24
    ror \d1, \d1, #24
    add \c0, \c0, \d0
    add \c1, \c1, \d1
    eor \b0, \b0, \c0
    eor \b1, \b1, \c1
    ror \b0, \b0, #25
    ror \b1, \b1, #25
  .endm

  // A single quarter-round, for column 0 of the first round.
  .macro tavanQuarter a, b, c, d
    add \a, \a, \b
    eor \d, \d, \a
    ror \d, \d, #16
    add \c, \c, \d
    eor \b, \b, \c
    ror \b, \b, #20
    add \a, \a, \b
    eor \d, \d, \a
    ror \d, \d, #24
    add \c, \c, \d
    eor \b, \b, \c
    ror \b, \b, #25
  .endm

  // Row c's words in r8 and r9 go to their places at `out`, those at `in` come in.
  .macro tavanSwap out, in
    str r8, [sp, #\out]
    str r9, [sp, #\out + 4]
    ldr r8, [sp, #\in]
    ldr r9, [sp, #\in + 4]
  .endm

  // Enters with x8 and x9 in r8 and r9, x10 and x11 waiting; leaves the same way.
  .macro tavanDoubleRound
    tavanQuarters r0, r4, r8, r10, r1, r5, r9, r11
    tavanSwap 128, 136
    tavanQuarters r2, r6, r8, r12, r3, r7, r9, lr
    tavanQuarters r0, r5, r8, lr, r1, r6, r9, r10
    tavanSwap 136, 128
    tavanQuarters r2, r7, r8, r11, r3, r4, r9, r12
  .endm

  // out word i = in word i ^ (x + input word i); r11 holds in, r12 out, lr is scratch.
  .macro tavanOutput x, i
    ldr lr, [sp, #64 + 4 * \i]
    add \x, \x, lr
    ldr lr, [r11, #4 * \i]
    eor \x, \x, lr
    str \x, [r12, #4 * \i]
  .endm

  )" TAVAN_CHACHA20_FUNC R"(
tavan_chacha20_blocks_arm:
  push {r4-r11, lr}
  sub sp, sp, #168
  str r0, [sp, #144]
  str r1, [sp, #148]
  str r2, [sp, #152]
  ldm r3!, {r4-r11}
  add r12, sp, #64
  stm r12!, {r4-r11}
  ldm r3!, {r4-r11}
  stm r12, {r4-r11}
  ldm r3!, {r4-r12, lr}
  stm sp, {r4-r12, lr}
  ldm r3, {r4-r9}
  str r4, [sp, #56]
  str r5, [sp, #60]
  add r12, sp, #40
  stm r12, {r6-r9}

1:
  ldm sp, {r0-r12, lr}
  // First double round: columns 1 to 3 of its first round are done already.
  tavanQuarter r0, r4, r8, r10
  tavanSwap 128, 56
  tavanQuarters r0, r5, r8, lr, r1, r6, r9, r10
  tavanSwap 136, 128
  tavanQuarters r2, r7, r8, r11, r3, r4, r9, r12
  .rept 9
  tavanDoubleRound
  .endr

  str r11, [sp, #156]
  str r12, [sp, #160]
  str lr, [sp, #164]
  ldr r11, [sp, #148]
  ldr r12, [sp, #144]
  tavanOutput r0, 0
  tavanOutput r1, 1
  tavanOutput r2, 2
  tavanOutput r3, 3
  tavanOutput r4, 4
  tavanOutput r5, 5
  tavanOutput r6, 6
  tavanOutput r7, 7
  tavanOutput r8, 8
  tavanOutput r9, 9
  tavanOutput r10, 12
  ldr r0, [sp, #136]
  ldr r1, [sp, #140]
  ldr r2, [sp, #156]
  ldr r3, [sp, #160]
  ldr r4, [sp, #164]
  tavanOutput r0, 10
  tavanOutput r1, 11
  tavanOutput r2, 13
  tavanOutput r3, 14
  tavanOutput r4, 15
  add r11, r11, #64
  add r12, r12, #64
  str r11, [sp, #148]
  str r12, [sp, #144]

  // Next counter, in both copies of the block.
  ldr r0, [sp, #112]
  add r0, r0, #1
  str r0, [sp, #112]
  str r0, [sp, #40]
  ldr r0, [sp, #152]
  subs r0, r0, #1
  str r0, [sp, #152]
  bne 1b

  add sp, sp, #168
  pop {r4-r11, pc}
  .size tavan_chacha20_blocks_arm, . - tavan_chacha20_blocks_arm
  .purgem tavanQuarters
  .purgem tavanQuarter
  .purgem tavanSwap
  .purgem tavanDoubleRound
  .purgem tavanOutput
  .popsection
)");

#endif

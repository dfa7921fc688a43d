// XMODEM (checksum form, 128-byte packets) under the RS-232 writers and
// readers while setting 14 is 3: a polled sender that the writers fill
// character by character, and a polled receiver that fills the two halves
// of xmodem_buffer for the reader. Runs on the CNC thread; bit 0x100 of
// transfer_status_word belongs to DNC, which the executor thread also writes.
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr uint8_t XMODEM_SOH = 0x01;
inline constexpr uint8_t XMODEM_EOT = 0x04;
inline constexpr uint8_t XMODEM_ACK = 0x06;
inline constexpr uint8_t XMODEM_NAK = 0x15;
inline constexpr uint8_t XMODEM_CAN = 0x18;
inline constexpr int16_t xmodem_packet_size = 128;
// The sender gives up after this many failed tries: a receiver that asks
// for another form ('C' for CRC), refuses a packet with NAK or stays silent.
inline constexpr int16_t xmodem_retry_limit = 10;
inline constexpr int16_t xmodem_start_wait_seconds = 3;   // silence before the first NAK counting one try
inline constexpr int16_t xmodem_answer_wait_seconds = 10; // silence after a packet counting one try (it goes again);
                                                          // after EOT, the silence that ends the send

// Bits of transfer_status_word (the low byte is XMODEM's).
inline constexpr uint16_t XM_READ_FROM_A = 0x01;  // the reader takes from half A (clear: B)
inline constexpr uint16_t XM_A_USED_UP = 0x02;
inline constexpr uint16_t XM_A_FREE = 0x10;
inline constexpr uint16_t XM_A_FULL = 0x20;
inline constexpr uint16_t XM_B_FREE = 0x40;
inline constexpr uint16_t XM_B_FULL = 0x80;
inline constexpr uint16_t XM_DNC_BIT = 0x100;      // DNC's, never touched here

// --- state ---
extern uint8_t xmodem_buffer[256];                 // sender: packet in 0..127; receiver: halves A and B
extern std::atomic<uint16_t> transfer_status_word; // bits above; change only by fetch_or / fetch_and
// sender
extern int16_t xm_tx_length;          // characters in the packet, 0..128
extern uint8_t xm_tx_block;           // block number of the packet
extern int16_t xm_tx_last;            // -1 once a short packet was padded
extern int32_t xm_tx_packets;         // packets acknowledged
extern uint8_t xm_tx_state;           // 0 ready, 1 waiting for the first NAK, 2 waiting for ACK/NAK, 3 EOT sent, waiting for its ACK
extern int16_t xm_tx_retries;         // answers other than the awaited one and silences (after EOT: NAKs), 0..xmodem_retry_limit
extern int32_t xm_tx_deadline;        // tick after which a silent receiver counts a retry
extern int16_t xm_tx_heard;           // -1 once the receiver sent a byte since the open
// receiver
extern uint8_t xm_rx_state;           // 0 data, 1 block, 2 complement, 3 checksum, 4 between packets, 5 good, 9 bad, 255 ended
extern uint8_t xm_rx_expected;        // last good block + 1
extern uint8_t xm_rx_last_good;       // block number of the last good packet
extern uint8_t xm_rx_block;           // block number of the packet being read
extern uint8_t xm_rx_checksum;        // running sum of its data bytes
extern int16_t xm_rx_error;           // -1: the packet is bad, skip it
extern int16_t xm_rx_repeat;          // -1: the packet repeats the last good one (acknowledged, dropped)
extern int16_t xm_rx_write;           // write index into xmodem_buffer
extern int16_t xm_rx_end;             // end of the half being filled
extern int16_t xm_rx_next_half;       // 1 A, 2 B
extern int32_t xm_rx_packets;         // packets received
extern int16_t xm_rx_can_count;       // CAN bytes between packets
extern int32_t xm_rx_timeout;         // tick after which the packet is answered with NAK
extern int16_t xm_read_a;             // read index of half A, 0..128
extern int16_t xm_read_b;             // read index of half B, 128..256
extern int16_t xm_rx_cancelled;       // -1 once the sender cancelled (three CAN)
extern int16_t xm_rx_heard;           // -1 once the sender sent a byte since the open
extern int16_t xm_rx_naks;            // NAKs in a row since the last good packet (after the first one)

// --- sender ---
// op 0 opens; op > 0 one step: 1 call again, 0 packet acknowledged or
// transfer over, -1 a byte failed or the retry limit was reached (the
// receiver then got three CAN); op < 0 aborts with three CAN. CAN goes only
// to a receiver that answered: bytes nobody reads would stay on the line
// and cancel the next transfer's peer.
int16_t xmodem_send(int16_t op);
// Sends the packet and waits for its ACK (and EOT after the last); -1 when a
// key aborted or a byte failed.
int16_t xmodem_flush_packet();
// Appends a character to the packet; a full packet goes out at once.
int16_t xmodem_put_char(char ch);

// --- receiver ---
// op 0 opens; op > 0 one step: 0 nothing to do, 5 a byte taken, 4 EOT taken
// and acknowledged, -1 three CAN received or the sender given up (a packet
// refused xmodem_retry_limit times in a row once the transfer has begun: a
// sender out of step or gone); op -1 ends (three CAN to a sender that sent
// anything, unless its EOT was taken) and returns 0; op -2 ends a receive
// whose reader has all it wanted: the rest of the sender's file is
// acknowledged and dropped until its EOT, which is answered, so the sender
// ends with success. -2 returns 0 when the sender ended with its EOT, else
// -1 (it cancelled, fell silent or a key came first: the transfer was cut,
// and the sender got three CAN).
int16_t xmodem_receive(int16_t op);
// Whether the sender ended the transfer (EOT) and every received character
// has been read: the reader waits for no more.
bool xmodem_receive_drained();
// Reader side of port 2: through the receiver while setting 14 is 3.
int16_t serial_rx_ready();   // -1 when a character is ready, else 0
uint8_t serial_rx_byte();    // the next character

// Writes the packet count at column 10 of the second-last text row (not in DNC).
void show_xmodem_block_count(int32_t n);
// At the transfer's end: the screen under the count as it was before the
// count's first drawing (nothing when no count was shown).
void clear_xmodem_block_count();
// The count as shown: "%5ld", values above 99999 less 99999.
void format_xmodem_block_count(int32_t n, char* out, int size);

// The screen under the block count, kept while a transfer shows it: five
// cells of at most 16 x 24 pixels.
inline constexpr int16_t xm_count_under_size = 5 * 16 * 24;
extern uint8_t xm_count_under[xm_count_under_size];
extern int16_t xm_count_saved;  // 1 while xm_count_under holds what the count covers
extern int16_t xm_count_x, xm_count_y, xm_count_width, xm_count_height;  // its pixel rectangle

// Puts this area's RAM words back to their values at program start.
void reset_xmodem_words();

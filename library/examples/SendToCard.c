/*
 * SendToCard.c: a client of libpanelcast. It sends a one-page program with one line of text to
 * a control card over UDP and prints what became of it.
 *
 *   cc SendToCard.c -o send-to-card $(pkg-config --cflags --libs panelcast) \
 *      -Wl,-rpath,PREFIX/lib          (PREFIX: where the library is installed)
 *   ./send-to-card [IP [PORT [CARD]]]      (default 127.0.0.1 6666 0: a simulated card)
 *
 * PORT is a whole number 1-65535 and CARD one 0-255; IP a dotted IPv4 address, which the
 * library checks. Exits 0 once the card has the program, 1 when it did not get it (nothing is
 * sent for an argument that is refused).
 */
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "panelcast.h"

/* 0 while waiting, 1 once the card has the program, -1 when the send failed. */
static int outcome = 0;

/* Runs on this program's thread, inside LED_DispatchMessages. */
static intptr_t OnNotify(void* userData, TLEDWindow window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) {
  TNotifyRecord r;
  (void)userData;
  (void)window;
  (void)message;
  (void)wParam;
  (void)lParam;
  LED_GetNotifyMessage(&r); /* copy it now: the next notification reuses the record */
  switch (r.Code) {
    case LED_NOTIFY_SEND_PROGRESS:
      printf("sent %d of %d bytes\n", (int)r.Status, (int)r.Length);
      break;
    case LED_NOTIFY_SEND_DONE:
      printf("the card has the program\n");
      outcome = 1;
      break;
    case LED_NOTIFY_CARD_MESSAGE:
      if (r.Kind == LED_CARD_OVERFLOW)
        printf("the card has no room for the program\n");
      else
        printf("card message 0x%X\n", (unsigned)r.Status);
      break;
    case LED_NOTIFY_TIMEOUT:
      if (r.Status < 0)
        printf("refused by the library (%d): nothing was sent\n", (int)r.Status);
      else
        printf("no answer from the card\n");
      outcome = -1;
      break;
    default:
      break;
  }
  return 0;
}

/* `text` as a whole number from low to high (decimal digits only), or -1. */
static long WholeNumber(const char* text, long low, long high) {
  char* end;
  long value;
  if (!isdigit((unsigned char)text[0])) return -1;
  errno = 0;
  value = strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value < low || value > high) return -1;
  return value;
}

int main(int argc, char** argv) {
  const char* ip = argc > 1 ? argv[1] : "127.0.0.1";
  const long port = argc > 2 ? WholeNumber(argv[2], 1, 65535) : 6666;
  const long card = argc > 3 ? WholeNumber(argv[3], 0, 255) : 0;
  const TLEDRect rect = {0, 0, 64, 16};
  TDeviceRecord record;
  TLEDWindow window;
  int32_t device;

  if (port < 0) {
    fprintf(stderr, "not a port: %s (a whole number 1-65535)\n", argv[2]);
    return 1;
  }
  if (card < 0) {
    fprintf(stderr, "not a card address: %s (a whole number 0-255)\n", argv[3]);
    return 1;
  }

  /* Notifications go to a window of this thread. */
  window = LED_CreateWindow(OnNotify, NULL);
  memset(&record, 0, sizeof record);
  record.LinkKind = LED_LINK_UDP; /* LocalPort 0: any free port */
  device = LED_Open(&record, 1, window, 0x401);
  if (device < 0) {
    fprintf(stderr, "cannot open a UDP link\n");
    return 1;
  }

  /* One page of 5 s with "Hello" in the card's 16-dot font, red. */
  if (MakeRoot(17, 1) != 1 || AddLeaf(5000) != 1 ||
      AddString("Hello", &rect, 1, 1, 0, 0, 0x0000FF) != 1) {
    fprintf(stderr, "cannot build the program\n");
    return 1;
  }
  LED_SendToScreen(device, (uint8_t)card, ip, (int32_t)port);
  if (LED_GetLastResult() != LED_RESULT_QUEUED) {
    fprintf(stderr, "not sent (%d): check the IP and port\n", (int)LED_GetLastResult());
    return 1;
  }

  /* The outcome arrives while this thread dispatches: at the latest after the link's
     time-outs (10 s by default). */
  while (outcome == 0) {
    struct pollfd p;
    p.fd = LED_GetMessageFd();
    p.events = POLLIN;
    p.revents = 0;
    poll(&p, 1, -1);
    LED_DispatchMessages();
  }
  LED_Close(device);
  LED_DestroyWindow(window);
  return outcome == 1 ? 0 : 1;
}

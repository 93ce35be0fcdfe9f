/* A C client of the library: the header must be valid C, and the calls usable from C. Exits 0
   when every result is the expected one, else prints the first that is not. */
#include <stdio.h>
#include <string.h>

#include "panelcast.h"

/* Stores the message number through userData, which main points at lastMessage. */
static intptr_t Handler(void* userData, TLEDWindow window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
  (void)window;
  (void)wParam;
  (void)lParam;
  *(uint32_t*)userData = message;
  return 0;
}

/* Returns 1 from the enclosing function, so it works only inside main; the do-while(0) makes it a
   single statement. */
#define CHECK(expr)                                 \
  do {                                              \
    if (!(expr)) {                                  \
      fprintf(stderr, "failed: %s\n", #expr);       \
      return 1;                                     \
    }                                               \
  } while (0)

int main(void) {
  uint32_t lastMessage = 0;
  TLEDWindow window = LED_CreateWindow(Handler, &lastMessage);
  CHECK(window != 0);
  CHECK(LED_GetMessageFd() >= 0);
  /* No notifications have been queued yet, so nothing is dispatched. */
  CHECK(LED_DispatchMessages() == 0);

  /* 51 is the lowest answer time-out accepted (51-59999); a burst of 9 lies above 1-8 and is
     refused. */
  CHECK(LED_SetOption(LED_OPTION_TIMEOUT, 51) == 1);
  CHECK(LED_GetOption(LED_OPTION_TIMEOUT) == 51);
  CHECK(LED_SetOption(LED_OPTION_BURST, 9) == 0);

  TNotifyRecord notify;
  /* Filling with 0xFF first shows the call overwrites the buffer with zeros when no notification
     has been delivered. */
  memset(&notify, 0xFF, sizeof notify);
  CHECK(LED_GetNotifyMessage(&notify) == 0);
  CHECK(notify.Code == 0 && notify.Data == NULL && notify.Device.Window == 0);

  /* Records the library refuses. */
  TDeviceRecord record;
  memset(&record, 0, sizeof record);
  record.LinkKind = 7;
  CHECK(LED_Open(&record, 1, window, 0x401) == -1);
  CHECK(LED_Open(NULL, 1, window, 0x401) == -1);
  /* LED_DownLoadFontSet is not one of the calls LED_GetLastResult tracks, so it still reads 0. */
  CHECK(LED_DownLoadFontSet(0, 1, "127.0.0.1", 6666, NULL) == -1);
  CHECK(LED_GetLastResult() == 0);
  /* Device 5 was never opened, so there is no window to notify. */
  LED_Query(5, 1, "127.0.0.1", 6666); /* no such device: dropped, and said so */
  CHECK(LED_GetLastResult() == LED_RESULT_NO_DEVICE);
  LED_SetBrightness(5, 1, "127.0.0.1", 6666, LED_BRIGHTNESS_MAX);
  CHECK(LED_GetLastResult() == LED_RESULT_NO_DEVICE);

  TLEDRect rect = {0, 0, 64, 16};
  unsigned char pixels[4 * 2 * 3];
  memset(pixels, 0xFF, sizeof pixels);
  /* 4 pixels wide at 3 bytes each gives stride 12, and 2 rows use all 24 bytes. */
  TLEDImage image = {pixels, 4 * 3, 4, 2};
  TLEDSystemTime start = {2000, 1, 6, 1, 0, 0, 0, 0};
  /* Refused: no MakeRoot has started a program yet. */
  CHECK(AddLeaf(1000) == 0);
  CHECK(MakeRoot(17, 2) == 1);
  CHECK(AddLeaf(1000) == 1);
  CHECK(AddWindow(&image, 4, 2, &rect, 1, 1, 1) == 1);
  CHECK(AddString("AB\r\n", &rect, 1, 1, 0, 0, 0x0000FF) == 1);
  CHECK(AddCountUp(&rect, 1, "SimSun", 12, 0x0000FF, 2, &start) == 1);
  /* Format 11 lies outside 1-10. */
  CHECK(AddDateTime(&rect, 1, "SimSun", 12, 0x0000FF, 11) == 0);
  {
    /* Right 9 is less than Left 10; the next checks use effect 22 (outside 1-21) and font set 2
       (outside 0 and 1). */
    const TLEDRect inverted = {10, 0, 9, 16};
    CHECK(AddString("AB", &inverted, 1, 1, 0, 0, 0x0000FF) == 0);
    CHECK(AddString("AB", &rect, 22, 1, 0, 0, 0x0000FF) == 0);
    CHECK(AddString("AB", &rect, 1, 1, 0, 2, 0x0000FF) == 0);
  }

  CHECK(LED_DestroyWindow(window) == 1);
  /* The window is already destroyed, so it is unknown. */
  CHECK(LED_DestroyWindow(window) == 0);
  return 0;
}

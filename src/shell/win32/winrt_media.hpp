/*
 * Gives C++ code the binary shapes it needs to drive a window's media controls through COM, with
 * no implementation of its own. Control starts at the class named by kControlsClass, whose
 * activation factory answers for the interop interface; GetForWindow then turns a window handle
 * into the controls. From the controls a caller reaches the display updater and its music
 * properties, and button presses come back through IButtonPressedHandler. Calls go by vtable slot,
 * not by name, so adding, removing or reordering a virtual method here makes later calls land on
 * the wrong function.
 */
#pragma once
// The few Windows Runtime interfaces of the system's media controls (Windows.Media) that
// Sonvale uses, which mingw-w64's headers do not declare: declared here from Microsoft's
// documentation, their IIDs and their methods in the order of their vtables (after
// IInspectable's three). Only the methods called are typed; the others hold their places.
#include <windows.h>
#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>

namespace sonvale::win32::winrt {

// Windows.Media.MediaPlaybackStatus
enum class MediaPlaybackStatus : INT32 { closed = 0, changing = 1, stopped = 2, playing = 3, paused = 4 };
// Windows.Media.MediaPlaybackType
enum class MediaPlaybackType : INT32 { unknown = 0, music = 1, video = 2, image = 3 };
// Windows.Media.SystemMediaTransportControlsButton
enum class MediaButton : INT32 {
  // The system writes these numbers through get_Button, so they are fixed: a press of the next key
  // arrives as 6.
  play = 0, pause = 1, stop = 2, record = 3, fast_forward = 4, rewind = 5, next = 6, previous = 7,
  channel_up = 8, channel_down = 9,
};

// The array holds 43 elements, the last a terminator; a length given when making an HSTRING must
// be 42, without it.
inline constexpr wchar_t kControlsClass[] = L"Windows.Media.SystemMediaTransportControls";

// {ddb0472d-c911-4a1f-86d9-dc3d71a95f5a}
inline constexpr IID IID_ISystemMediaTransportControlsInterop = {
    0xddb0472d, 0xc911, 0x4a1f, {0x86, 0xd9, 0xdc, 0x3d, 0x71, 0xa9, 0x5f, 0x5a}};
// {99fa3ff4-1742-42a6-902e-087d41f965ec}
inline constexpr IID IID_ISystemMediaTransportControls = {
    0x99fa3ff4, 0x1742, 0x42a6, {0x90, 0x2e, 0x08, 0x7d, 0x41, 0xf9, 0x65, 0xec}};
// {8abbc53e-fa55-4ecf-ad8e-c984e5dd1550}
inline constexpr IID IID_ISystemMediaTransportControlsDisplayUpdater = {
    0x8abbc53e, 0xfa55, 0x4ecf, {0xad, 0x8e, 0xc9, 0x84, 0xe5, 0xdd, 0x15, 0x50}};
// {6bbf0c59-d0a0-4d26-92a0-f978e1d18e7b}
inline constexpr IID IID_IMusicDisplayProperties = {
    0x6bbf0c59, 0xd0a0, 0x4d26, {0x92, 0xa0, 0xf9, 0x78, 0xe1, 0xd1, 0x8e, 0x7b}};
// {b7f47116-a56f-4dc8-9e11-92031f4a87c2}
inline constexpr IID IID_ISystemMediaTransportControlsButtonPressedEventArgs = {
    0xb7f47116, 0xa56f, 0x4dc8, {0x9e, 0x11, 0x92, 0x03, 0x1f, 0x4a, 0x87, 0xc2}};
// TypedEventHandler<SystemMediaTransportControls, SystemMediaTransportControlsButtonPressedEventArgs>,
// the IID the Windows Runtime derives for that instance of the generic delegate:
// {0557e996-7b23-5bae-aa81-ea0d671143a4}
inline constexpr IID IID_ButtonPressedHandler = {
    0x0557e996, 0x7b23, 0x5bae, {0xaa, 0x81, 0xea, 0x0d, 0x67, 0x11, 0x43, 0xa4}};
// IAgileObject: {94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90}
inline constexpr IID IID_AgileObject = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// Needed ahead of its definition because the handler's Invoke names the controls, while the
// controls' add_ButtonPressed names the handler.
struct ISystemMediaTransportControls;

struct ISystemMediaTransportControlsInterop : IInspectable {
  // Slot 6, counting from 0, after three methods of IUnknown and three of IInspectable. The iid
  // must match the pointer type behind controls, as the void** hides a mismatch from the compiler;
  // on success the caller owns a reference to release.
  virtual HRESULT STDMETHODCALLTYPE GetForWindow(HWND window, REFIID iid, void** controls) = 0;
};

// A string from a getter belongs to the caller, who frees it with WindowsDeleteString; a string
// given to a setter stays the caller's to free.
struct IMusicDisplayProperties : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Title(HSTRING value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AlbumArtist(HSTRING value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Artist(HSTRING value) = 0;
};

// Values set here and on the music properties are only staged until Update is called. The type has
// to be set to music before the music properties are used.
struct ISystemMediaTransportControlsDisplayUpdater : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Type(MediaPlaybackType* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Type(MediaPlaybackType value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AppMediaId(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AppMediaId(HSTRING value) = 0;
  // IUnknown stands in for the real stream interface: the slot keeps its place, but a caller
  // passing a thumbnail must hand over a pointer to the interface the system expects.
  virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IUnknown** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Thumbnail(IUnknown* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MusicProperties(IMusicDisplayProperties** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VideoProperties(IUnknown** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ImageProperties(IUnknown** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyFromFileAsync(MediaPlaybackType type, IUnknown* file, IUnknown** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearAll() = 0;
  // Publishes what was staged; without this call the system's display keeps showing the earlier
  // data.
  virtual HRESULT STDMETHODCALLTYPE Update() = 0;
};

struct ISystemMediaTransportControlsButtonPressedEventArgs : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Button(MediaButton* value) = 0;
};

// Windows Runtime delegates derive from IUnknown alone, so Invoke sits in slot 3; deriving from
// IInspectable would move it to slot 6. An implementation answers QueryInterface for
// IID_ButtonPressedHandler, and one that also answers for IID_AgileObject declares that it may be
// called from any thread.
struct IButtonPressedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ISystemMediaTransportControls* sender,
                                           ISystemMediaTransportControlsButtonPressedEventArgs* args) = 0;
};

struct ISystemMediaTransportControls : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(MediaPlaybackStatus* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PlaybackStatus(MediaPlaybackStatus value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayUpdater(ISystemMediaTransportControlsDisplayUpdater** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SoundLevel(INT32* value) = 0;
  // The lowercase boolean is a one-byte type, not the four-byte BOOL: reading into a BOOL through
  // a cast would leave three of its bytes unwritten.
  virtual HRESULT STDMETHODCALLTYPE get_IsEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsPlayEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPlayEnabled(boolean value) = 0;
  // Stop comes before pause here, unlike in MediaButton; put_IsStopEnabled is slot 15 and
  // put_IsPauseEnabled slot 17.
  virtual HRESULT STDMETHODCALLTYPE get_IsStopEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsStopEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsPauseEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPauseEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRecordEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsRecordEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsFastForwardEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsFastForwardEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRewindEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsRewindEnabled(boolean value) = 0;
  // Previous comes before next here, while MediaButton numbers next 6 and previous 7, so a slot
  // can't be worked out from a button's number.
  virtual HRESULT STDMETHODCALLTYPE get_IsPreviousEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPreviousEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsNextEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsNextEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsChannelUpEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsChannelUpEnabled(boolean value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsChannelDownEnabled(boolean* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsChannelDownEnabled(boolean value) = 0;
  // Keep the token: it is the only way to name this registration to remove_ButtonPressed later.
  virtual HRESULT STDMETHODCALLTYPE add_ButtonPressed(IButtonPressedHandler* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ButtonPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_PropertyChanged(IUnknown* handler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_PropertyChanged(EventRegistrationToken token) = 0;
};

}  // namespace sonvale::win32::winrt

#pragma once
// The link between a session's input and one of its outputs.
class AVCaptureConnection {
 public:
  bool enabled = true;
};

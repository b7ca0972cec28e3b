/*
 * Builds tweens that read and write a widget through its own getter and setter, and ties each one
 * to the widget's game object as its target.
 */
#pragma once
// Tweens of widget values: image fill, slider value, group alpha.
#include "platform/engine/tween.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/slider.h"

namespace dg::tween {

inline TweenPtr Fill(Image& image, float end, float duration) {
  TweenPtr t =
      To([&image] { return image.fillAmount(); }, [&image](float v) { image.SetFillAmount(v); }, end, duration);
  t->SetTarget(&image.gameObject());
  return t;
}

inline TweenPtr SliderValue(Slider& slider, float end, float duration) {
  TweenPtr t = To([&slider] { return slider.value(); }, [&slider](float v) { slider.SetValue(v); }, end, duration);
  t->SetTarget(&slider.gameObject());
  return t;
}

inline TweenPtr Fade(CanvasGroup& group, float end, float duration) {
  TweenPtr t = To([&group] { return group.alpha(); }, [&group](float v) { group.SetAlpha(v); }, end, duration);
  t->SetTarget(&group.gameObject());
  return t;
}

}  // namespace dg::tween
